// glaven-machine reboot and device, run as programs against a temporary image.
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "platform/device.h"
#include "platform/files.h"
#include "platform/machine.h"
#include "platform/registry.h"
#include "platform/text.h"
#include "testing/temp_machine.h"

namespace fs = std::filesystem;
using testing_support::ReadTextFile;
using testing_support::RunCommand;
using testing_support::TempMachine;
using testing_support::WriteTextFile;

namespace {

constexpr platform::DWORD kProductQuery = 0x0022214B;
const std::vector<uint8_t> kZeroInput = {0, 0, 0, 0};

// Queues a deletion and then a move, as an uninstaller replaced by a new copy would need, and
// checks that a reboot carries both out in the order queued and reports each one.
TEST(MachineReboot, CarriesOutPendingOperationsInOrder) {
  TempMachine machine;
  WriteTextFile(machine.Host("C:\\Program Files\\Q7Clean.exe_old"), "old");
  WriteTextFile(machine.Host("C:\\WINDOWS\\Temp\\Q7C1.tmp"), "new");
  // An empty target asks for the file to be deleted at the next boot.
  ASSERT_TRUE(platform::MoveFileEx("C:\\Program Files\\Q7Clean.exe_old", "",
                                   platform::MOVEFILE_DELAY_UNTIL_REBOOT));
  ASSERT_TRUE(platform::MoveFileEx("C:\\WINDOWS\\Temp\\Q7C1.tmp", "C:\\Program Files\\Q7Clean.exe",
                                   platform::MOVEFILE_DELAY_UNTIL_REBOOT));

  std::string output;
  ASSERT_EQ(RunCommand("glaven-machine reboot", &output), 0) << output;
  EXPECT_EQ(output,
            "deleted C:\\Program Files\\Q7Clean.exe_old\n"
            "moved C:\\WINDOWS\\Temp\\Q7C1.tmp -> C:\\Program Files\\Q7Clean.exe\n"
            "boot 1\n");
  EXPECT_FALSE(fs::exists(machine.Host("C:\\Program Files\\Q7Clean.exe_old")));
  EXPECT_EQ(ReadTextFile(machine.Host("C:\\Program Files\\Q7Clean.exe")), "new");

  platform::RegKey key;
  ASSERT_EQ(platform::RegOpenKeyEx(platform::HKEY_LOCAL_MACHINE,
                                   "SYSTEM\\CurrentControlSet\\Control\\Session Manager",
                                   platform::KEY_READ, key.Receive()),
            0);
  // The value must be gone after the boot, or the next one would carry out the same operations
  // again.
  EXPECT_EQ(platform::RegQueryValueEx(key.Get(), "PendingFileRenameOperations", nullptr, nullptr,
                                      nullptr),
            static_cast<platform::LONG>(platform::ERROR_FILE_NOT_FOUND));

  // A failed operation is reported and shows in the exit code; the boot still happens.
  ASSERT_TRUE(platform::MoveFileEx("C:\\gone.txt", "", platform::MOVEFILE_DELAY_UNTIL_REBOOT));
  // The boot number still goes up to 2, while the failed deletion alone turns the exit code into
  // 1.
  EXPECT_EQ(RunCommand("glaven-machine reboot", &output), 1);
  EXPECT_EQ(output,
            "failed to delete C:\\gone.txt: The system cannot find the file specified. (error 2)\n"
            "boot 2\n");
  EXPECT_EQ(RunCommand("glaven-machine reboot now", &output), 2);
  EXPECT_EQ(RunCommand("glaven-machine reboot --help", &output), 0);
}

// A device server run by the shell in the background; its output goes to a file.
class BackgroundDevice {
 public:
  // The thread runs the shell command and stays in it until the device program ends. It uses log_,
  // pid_ and exitCode_ through this, so the object must outlive it; the destructor sees to that.
  BackgroundDevice(const TempMachine& machine, const std::string& arguments)
      : log_(machine.dir() + "/device.log"), pid_(machine.dir() + "/device.pid") {
    // A log left by an earlier server on the same machine would already contain "serving" and make
    // WaitUntilServing return too soon.
    fs::remove(log_);
    thread_ = std::thread([this, arguments] {
      // The shell puts the program in the background to write its process id to the file, then
      // waits for it, so that the program's exit code becomes that of the whole command.
      exitCode_ = RunCommand("glaven-machine device " + arguments + " >'" + log_ + "' 2>&1 & echo $! >'" +
                             pid_ + "'; wait $!");
    });
  }
  ~BackgroundDevice() {
    // Still joinable when a test ended early or did not call Join. The program is killed so that
    // the join returns; destroying a joinable std::thread would end the test process.
    if (thread_.joinable()) {
      Signal("KILL");
      thread_.join();
    }
  }
  // Waits until the device answers (the program says so).
  bool WaitUntilServing() {
    // Polls the log every 10 ms, for about 10 seconds at most.
    for (int i = 0; i < 1000; ++i) {
      if (ReadTextFile(log_).find("serving") != std::string::npos) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
  }
  void Signal(const std::string& name) {
    // The shell may not have written the id yet, so this waits up to about 5 seconds for the file.
    for (int i = 0; i < 500 && !fs::exists(pid_); ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    RunCommand("kill -" + name + " $(cat '" + pid_ + "')");
  }
  int Join() {
    // exitCode_ is written by the thread, so it may be read only after the join. Call this once
    // per object: joining a second time throws.
    thread_.join();
    return exitCode_;
  }
  std::string Log() const { return ReadTextFile(log_); }

 private:
  std::string log_;
  std::string pid_;
  std::thread thread_;
  // Stays -1 until the command has returned. The thread starts in the constructor's body, when
  // this member is already initialized.
  int exitCode_ = -1;
};

TEST(MachineDevice, AnswersTheProductQueryOnce) {
  TempMachine machine;
  BackgroundDevice device(machine, "TARVEADM --answer \"Glaven 1.05.1017\" --once");
  ASSERT_TRUE(device.WaitUntilServing()) << device.Log();

  std::vector<uint8_t> output;
  ASSERT_TRUE(platform::DeviceIoControl("\\\\.\\TARVEADM", kProductQuery, kZeroInput, 514, output))
      << platform::GetLastError();
  // The answer has the full size asked for, although the text and its NUL take only 34 bytes.
  ASSERT_EQ(output.size(), 514u);
  EXPECT_EQ(platform::FromUtf16LeBytes(output.data(), output.size()), "Glaven 1.05.1017");
  EXPECT_EQ(output[32], 0);  // the NUL after the 16 letters
  EXPECT_EQ(output[33], 0);
  // No signal is sent: with --once the server has to end by itself after the one answer, or this
  // join would not return.
  EXPECT_EQ(device.Join(), 0) << device.Log();

  // With no server, the device is missing, and its socket is gone.
  EXPECT_FALSE(platform::DeviceIoControl("\\\\.\\TARVEADM", kProductQuery, kZeroInput, 514, output));
  EXPECT_EQ(platform::GetLastError(), platform::ERROR_FILE_NOT_FOUND);
  EXPECT_TRUE(fs::is_empty(fs::path(machine.root()) / "devices"));
}

TEST(MachineDevice, ServesUntilStoppedAndRefusesOtherRequests) {
  TempMachine machine;
  BackgroundDevice device(machine, "tarveadm --answer \"Glaven 1.05.1017\"");
  ASSERT_TRUE(device.WaitUntilServing()) << device.Log();

  std::vector<uint8_t> output;
  // Device names ignore letter case; answers are cut to the size asked for.
  ASSERT_TRUE(platform::DeviceIoControl("\\\\.\\TarveAdm", kProductQuery, kZeroInput, 10, output));
  // Ten bytes hold five UTF-16 letters, with no room for a NUL.
  EXPECT_EQ(output, (std::vector<uint8_t>{'G', 0, 'l', 0, 'a', 0, 'v', 0, 'e', 0}));
  // Known contents, so that the check after the refused request can tell whether the call wrote to
  // output.
  output = {1, 2, 3};
  EXPECT_FALSE(platform::DeviceIoControl("\\\\.\\TARVEADM", 0x00222000, kZeroInput, 514, output));
  EXPECT_EQ(platform::GetLastError(), platform::ERROR_INVALID_FUNCTION);
  EXPECT_EQ(output, (std::vector<uint8_t>{1, 2, 3}));  // untouched by a failed request
  // The refused request must not have stopped the server.
  ASSERT_TRUE(platform::DeviceIoControl("\\\\.\\TARVEADM", kProductQuery, kZeroInput, 514, output));

  // Unlike KILL, TERM lets the server end in order: exit code 0 and its socket removed.
  device.Signal("TERM");
  EXPECT_EQ(device.Join(), 0) << device.Log();
  EXPECT_TRUE(fs::is_empty(fs::path(machine.root()) / "devices"));
}

TEST(MachineDevice, ASocketLeftByAKilledServerIsNoDevice) {
  TempMachine machine;
  {
    BackgroundDevice device(machine, "TARVEADM --answer \"Glaven 1.05.1017\"");
    ASSERT_TRUE(device.WaitUntilServing()) << device.Log();
    // KILL cannot be caught, so the server has no chance to remove its socket. The exit code is of
    // no interest here and is not checked.
    device.Signal("KILL");
    device.Join();
  }
  // Without the leftover socket the checks below would only repeat the case of a device that was
  // never there.
  ASSERT_TRUE(fs::exists(fs::path(machine.root()) / "devices" / "TARVEADM"));
  std::vector<uint8_t> output;
  EXPECT_FALSE(platform::DeviceIoControl("\\\\.\\TARVEADM", kProductQuery, kZeroInput, 514, output));
  EXPECT_EQ(platform::GetLastError(), platform::ERROR_FILE_NOT_FOUND);

  // A new server takes the place of the dead one.
  BackgroundDevice device(machine, "TARVEADM --answer \"Glaven 1.05.1025\" --once");
  ASSERT_TRUE(device.WaitUntilServing()) << device.Log();
  ASSERT_TRUE(platform::DeviceIoControl("\\\\.\\TARVEADM", kProductQuery, kZeroInput, 514, output));
  // The text differs from the first server's, which shows that the new one gave the answer.
  EXPECT_EQ(platform::FromUtf16LeBytes(output.data(), output.size()), "Glaven 1.05.1025");
  EXPECT_EQ(device.Join(), 0);
}

// Exit code 2 stands for a wrong command line, such as a missing --answer or device name; 1 for a
// complete command whose device name is refused.
TEST(MachineDevice, BadUsageIsRefused) {
  TempMachine machine;
  std::string output;
  EXPECT_EQ(RunCommand("glaven-machine device TARVEADM", &output), 2);
  EXPECT_NE(output.find("--answer"), std::string::npos) << output;
  EXPECT_EQ(RunCommand("glaven-machine device --answer x", &output), 2);
  // The single quotes keep the shell from taking the backslash as an escape.
  EXPECT_EQ(RunCommand("glaven-machine device 'A\\B' --answer x", &output), 1);
  EXPECT_NE(output.find("not a device name"), std::string::npos) << output;
  EXPECT_EQ(RunCommand("glaven-machine device --help", &output), 0);
}

}  // namespace
