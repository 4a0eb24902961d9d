// Control devices served from a thread: requests and answers, failures, names, deep images.
#include "platform/device.h"

#include <atomic>
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "platform/machine.h"
#include "testing/temp_machine.h"

namespace fs = std::filesystem;

namespace {

// State shared by the server thread and the test. stop is atomic because the test sets it while
// the server polls it; the other fields are written before a reply is sent, and the test reads
// them after DeviceIoControl has returned.
struct Served {
  std::atomic<bool> stop{false};
  platform::DWORD lastCode = 0;
  std::vector<uint8_t> lastInput;
  platform::DWORD lastOutputSize = 0;
};

// Echoes the input back for code 1, fails code 2 with ERROR_ACCESS_DENIED.
std::vector<uint8_t> Answer(platform::DWORD code, const std::vector<uint8_t>& input,
                            platform::DWORD outputSize, void* context) {
  auto* served = static_cast<Served*>(context);
  served->lastCode = code;
  served->lastInput = input;
  served->lastOutputSize = outputSize;
  // The callback signals failure through the last error, which the server clears before the call
  // and reads after it. The bytes returned below are then dropped.
  if (code == 2) platform::SetLastError(platform::ERROR_ACCESS_DENIED);
  return input;
}

bool Stop(void* context) { return static_cast<Served*>(context)->stop; }

// Waits up to about 5 seconds (500 rounds of 10 ms). The server renames its socket into devices/
// only once it is listening, so an existing entry can be connected to. name is the file name, in
// capitals.
bool WaitForDevice(const std::string& root, const std::string& name) {
  for (int i = 0; i < 500; ++i) {
    if (fs::exists(fs::path(root) / "devices" / name)) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return false;
}

TEST(Device, RequestsReachTheServerAndAnswersComeBack) {
  testing_support::TempMachine machine;
  // An image deeper than a socket address can name: the socket is reached through its folder.
  const std::string deep = machine.dir() + "/" + std::string(120, 'd') + "/machine";
  std::string error;
  ASSERT_TRUE(platform::InitMachine(deep, "5.1", false, error)) << error;
  platform::SelectMachine(deep);

  Served served;
  std::thread server([&] {
    std::string serveError;
    EXPECT_TRUE(platform::ServeDevice("\\\\.\\Echo", Answer, &served, false, serveError, Stop))
        << serveError;
  });
  // Served as "Echo", the device appears as "ECHO", since names are folded to upper case.
  ASSERT_TRUE(WaitForDevice(deep, "ECHO"));

  // One server per device.
  std::string refused;
  // The bare name is accepted on the server side and leads to the same lock file. flock conflicts
  // between separate opens even within one process, so the second server fails at once instead of
  // waiting.
  EXPECT_FALSE(platform::ServeDevice("ECHO", Answer, &served, true, refused));
  EXPECT_NE(refused.find("already being served"), std::string::npos) << refused;

  std::vector<uint8_t> output;
  const std::vector<uint8_t> input = {1, 2, 3, 4, 5, 6};
  ASSERT_TRUE(platform::DeviceIoControl("\\\\.\\echo", 1, input, 514, output))
      << platform::GetLastError();
  EXPECT_EQ(output, input);
  EXPECT_EQ(served.lastOutputSize, 514u);
  // The answer is cut to the output size; an empty input arrives empty.
  ASSERT_TRUE(platform::DeviceIoControl("\\\\.\\echo", 1, input, 4, output));
  // Six bytes come back from the callback and the server cuts them to the four asked for.
  EXPECT_EQ(output, (std::vector<uint8_t>{1, 2, 3, 4}));
  ASSERT_TRUE(platform::DeviceIoControl("\\\\.\\echo", 1, {}, 4, output));
  EXPECT_TRUE(output.empty());
  // The server's failure is the caller's error code.
  EXPECT_FALSE(platform::DeviceIoControl("\\\\.\\echo", 2, input, 514, output));
  EXPECT_EQ(platform::GetLastError(), platform::ERROR_ACCESS_DENIED);
  // Code 2 arrived at the callback, so the error came from there and not from a failed connection.
  EXPECT_EQ(served.lastCode, 2u);

  served.stop = true;
  // The server looks at stop between polls of 100 ms and removes its socket just before returning,
  // so the folder can be checked only after the join.
  server.join();
  EXPECT_TRUE(fs::is_empty(fs::path(deep) / "devices"));
  // With the socket gone, connect fails with ENOENT, which the client reports as a missing file.
  EXPECT_FALSE(platform::DeviceIoControl("\\\\.\\echo", 1, input, 514, output));
  EXPECT_EQ(platform::GetLastError(), platform::ERROR_FILE_NOT_FOUND);
}

TEST(Device, NamesOutsideTheDeviceFormAreRefused) {
  testing_support::TempMachine machine;
  std::vector<uint8_t> output;
  struct Case {
    const char* name;
    platform::DWORD error;
  };
  // The first two names lack the device prefix, the third has nothing after it and the fourth
  // contains separators, so all four fail before a socket is made. The last is well formed and
  // fails only because nothing serves it.
  const Case cases[] = {
      {"TARVEADM", platform::ERROR_INVALID_NAME},
      {"C:\\TARVEADM", platform::ERROR_INVALID_NAME},
      {"\\\\.\\", platform::ERROR_INVALID_NAME},
      {"\\\\.\\..\\objects\\.guard", platform::ERROR_INVALID_NAME},
      {"\\\\.\\NOSUCHDEVICE", platform::ERROR_FILE_NOT_FOUND},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_FALSE(platform::DeviceIoControl(c.name, 0x0022214B, {0, 0, 0, 0}, 514, output));
    EXPECT_EQ(platform::GetLastError(), c.error);
  }
}

}  // namespace
