// The registration of the product's COM server.
#include "core/com_server.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "testing/temp_machine.h"

namespace fs = std::filesystem;

namespace {

// Each test gets its own temporary machine, with the install folder already made because the DLLs
// are written straight into it.
class ComServerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directories(machine_.Host("C:\\Program Files\\Vorantis\\Q7"));
    testing_support::WriteTextFile(machine_.Host("C:\\Program Files\\Vorantis\\Q7\\GlavenUI.exe"),
                                   "ui");
  }
  testing_support::TempMachine machine_;
};

// Whether the process has the file mapped, i.e. the DLL is still loaded.
bool IsMapped(const std::string& hostPath) {
  // On Linux this file lists the process's mappings with their paths, so an unloaded library's
  // path no longer appears in it.
  return testing_support::ReadTextFile("/proc/self/maps").find(hostPath) != std::string::npos;
}

TEST_F(ComServerTest, RegisterComServerResultsAndNothingLeftLoaded) {
  const std::string mark = machine_.dir() + "/registered";
  // Set before the loop loads anything, since the registering DLL leaves its line in the file
  // named here.
  testing_support::SetEnvironment("GLAVEN_COMDLL_MARK", mark);
  testing_support::WriteTextFile(machine_.Host("C:\\Program Files\\Vorantis\\Q7\\text.dll"),
                                 "text");
  const struct {
    const char* fixture;  // copied into the install folder, or empty
    const char* dll;
    // A failing HRESULT has its top bit set and is negative as an int: 0x80070005 becomes
    // -2147024891, which cannot be confused with -1 or -2.
    int result;
  } cases[] = {
      {"com_server.dll", "Q7MigrationExt.dll", 0},
      {"com_server_denied.dll", "Denied.dll", static_cast<int>(0x80070005u)},
      {"com_server_no_export.dll", "NoExport.dll", -2},
      {"", "Missing.dll", -1},
      {"", "text.dll", -1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.dll);
    const std::string dll = std::string("C:\\Program Files\\Vorantis\\Q7\\") + c.dll;
    // Both rows without a fixture fail at the load: one file is absent, the other is the plain
    // text written above.
    if (*c.fixture)
      fs::copy_file(std::string(GLAVEN_FIXTURE_DIR) + "/" + c.fixture, machine_.Host(dll));
    EXPECT_EQ(RegisterComServer(dll), c.result);
    EXPECT_FALSE(IsMapped(machine_.Host(dll)));
  }
  testing_support::SetEnvironment("GLAVEN_COMDLL_MARK", "");
  EXPECT_EQ(testing_support::ReadTextFile(mark), "DllRegisterServer\n") << "ran exactly once";
}

}  // namespace
