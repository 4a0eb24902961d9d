// Loading stand-in DLLs (ELF shared objects) and finding their exports, with Windows' error codes.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/errors.h"
#include "platform/paths.h"
#include "platform/shell.h"
#include "testing/temp_machine.h"

namespace fs = std::filesystem;

namespace {

// The build passes this folder in as a macro; the first test takes com_server.dll from it.
const std::string kFixtures = GLAVEN_FIXTURE_DIR;

// GoogleTest builds a new fixture object for each test, so the tests do not share one machine_.
class ModuleTest : public ::testing::Test {
 protected:
  testing_support::TempMachine machine_;
};

TEST_F(ModuleTest, LoadsADllByWindowsPathAndCallsItsExport) {
  // The DLL as the installer finds it: copied into the image, named by a Windows path.
  const std::string dll = "C:\\Program Files\\Ext.dll";
  fs::create_directories(machine_.Host("C:\\Program Files"));
  fs::copy_file(kFixtures + "/com_server.dll", machine_.Host(dll));
  const std::string mark = machine_.dir() + "/registered";
  // The library runs inside this process and so sees this variable. The file it names must exist
  // after the call, which shows that the export really ran.
  setenv("GLAVEN_COMDLL_MARK", mark.c_str(), 1);

  // Spelled in other letter case than the copied file, so the load works only if path translation
  // ignores case.
  platform::HMODULE module = platform::LoadLibrary("c:\\program files\\ext.dll");
  ASSERT_NE(module, nullptr) << platform::GetLastError();
  auto registerServer =
      reinterpret_cast<int32_t (*)()>(platform::GetProcAddress(module, "DllRegisterServer"));
  ASSERT_NE(registerServer, nullptr);
  EXPECT_EQ(registerServer(), 0);
  EXPECT_TRUE(fs::exists(mark));

  EXPECT_EQ(platform::GetProcAddress(module, "DllUnregisterServer"), nullptr);
  EXPECT_EQ(platform::GetLastError(), platform::ERROR_PROC_NOT_FOUND);
  EXPECT_TRUE(platform::FreeLibrary(module));
  unsetenv("GLAVEN_COMDLL_MARK");
}

TEST_F(ModuleTest, FailuresCarryWindowsErrorCodes) {
  // Long enough for the four-byte read, but "MZ b" is not the ELF magic.
  testing_support::WriteTextFile(machine_.Host("C:\\text.dll"), "MZ but not a program");
  // The read returns one byte instead of four, so the file is refused before its contents are
  // compared.
  testing_support::WriteTextFile(machine_.Host("C:\\short.dll"), "\x7f");
  const struct {
    std::string path;
    platform::DWORD error;
  } cases[] = {
      {"C:\\missing.dll", platform::ERROR_MOD_NOT_FOUND},
      {"C:\\nofolder\\missing.dll", platform::ERROR_MOD_NOT_FOUND},
      {"Q:\\outside_the_drive_table.dll", platform::ERROR_MOD_NOT_FOUND},
      {"C:\\text.dll", platform::ERROR_BAD_EXE_FORMAT},
      {"C:\\short.dll", platform::ERROR_BAD_EXE_FORMAT},
      {"C:\\WINDOWS", platform::ERROR_ACCESS_DENIED},
      // A bare name is looked for in the current folder only, never in the system's library
      // folders.
      {"libc.so.6", platform::ERROR_MOD_NOT_FOUND},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    // Several cases expect the same code, so a value left by the case before could hide a call
    // that sets none.
    platform::SetLastError(0);
    EXPECT_EQ(platform::LoadLibrary(c.path), nullptr);
    EXPECT_EQ(platform::GetLastError(), c.error);
  }

  // Null must be turned away before dlsym: on Linux RTLD_DEFAULT is null, and the search would
  // cover the whole process.
  EXPECT_EQ(platform::GetProcAddress(nullptr, "DllRegisterServer"), nullptr);
  EXPECT_EQ(platform::GetLastError(), platform::ERROR_INVALID_HANDLE);
  EXPECT_FALSE(platform::FreeLibrary(nullptr));
  EXPECT_EQ(platform::GetLastError(), platform::ERROR_INVALID_HANDLE);
}

}  // namespace
