// Named objects, processes, resources, links, modules and the system under Win32.
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "platform/device.h"
#include "platform/errors.h"
#include "platform/files.h"
#include "platform/machine.h"
#include "platform/objects.h"
#include "platform/process.h"
#include "platform/resources.h"
#include "platform/shell.h"
#include "platform/special_folders.h"
#include "platform/text.h"
#include "testing/temp_machine.h"

namespace platform {
namespace {

const std::string kFixtures = GLAVEN_FIXTURE_DIR;

void Sleep10ms() { std::this_thread::sleep_for(std::chrono::milliseconds(10)); }

// A name lives as long as some handle to it is open. The mutex part checks this through existed,
// the event part checks that two handles reach one and the same state.
TEST(Win32Objects, NamesAreSharedWhileHeld) {
  NamedObject first, second;
  // Starts as true so that the check for false proves that CreateMutex wrote it.
  bool existed = true;
  ASSERT_TRUE(CreateMutex("GlavenTestMutex", first, existed));
  EXPECT_FALSE(existed);
  ASSERT_TRUE(CreateMutex("GlavenTestMutex", second, existed));
  EXPECT_TRUE(existed);
  // Both handles have to go: with either one open, the next CreateMutex would find the name again.
  first.Close();
  second.Close();
  ASSERT_TRUE(CreateMutex("GlavenTestMutex", first, existed));
  EXPECT_FALSE(existed);

  NamedObject event, opened;
  // Opening never creates, so before CreateEvent the name must be reported as not found.
  EXPECT_FALSE(OpenEvent("GlavenTestEvent", opened));
  EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
  ASSERT_TRUE(CreateEvent("GlavenTestEvent", false, event, existed));
  ASSERT_TRUE(OpenEvent("GlavenTestEvent", opened));
  EXPECT_FALSE(opened.IsSignalled());
  ASSERT_TRUE(event.Set());
  EXPECT_TRUE(opened.IsSignalled());
  // Reset through the other handle than the one that was set, to show that changes travel both
  // ways.
  ASSERT_TRUE(opened.Reset());
  EXPECT_FALSE(event.IsSignalled());
}

// object_holder.exe creates its mutex, then the _done event, then _ready already set. Seeing
// _ready signalled therefore means that the other two names exist.
TEST(Win32Objects, NamesAreSharedAcrossProcesses) {
  Process holder;
  ASSERT_TRUE(holder.Start("\"" GLAVEN_BIN_DIR "/object_holder.exe\" GlavenTestHeld"));
  NamedObject ready, done, mutex;
  // OpenEvent fails until the child has got that far, so it is tried again up to 500 times at 10
  // ms, about 5 seconds plus the calls.
  for (int i = 0; i < 500 && !(OpenEvent("GlavenTestHeld_ready", ready) && ready.IsSignalled()); ++i)
    Sleep10ms();
  ASSERT_TRUE(ready.IsSignalled());
  bool existed = false;
  ASSERT_TRUE(CreateMutex("GlavenTestHeld", mutex, existed));
  EXPECT_TRUE(existed);
  // The test's own handles must be closed, or they would keep the names alive after the child has
  // ended and the last checks would fail.
  mutex.Close();
  ready.Close();
  ASSERT_TRUE(OpenEvent("GlavenTestHeld_done", done));
  ASSERT_TRUE(done.Set());
  // The child's handles are closed by its exit at the latest, so the names can be checked only
  // after this wait.
  ASSERT_TRUE(holder.Wait());
  DWORD code = 99;
  ASSERT_TRUE(holder.GetExitCode(code));
  // The holder returns 0 when it saw _done, 3 when it gave up waiting and 1 when it could not
  // create its objects.
  EXPECT_EQ(code, 0u);
  done.Close();
  // Nobody holds the names any more: they are gone.
  ASSERT_TRUE(CreateMutex("GlavenTestHeld", mutex, existed));
  EXPECT_FALSE(existed);
  EXPECT_FALSE(OpenEvent("GlavenTestHeld_ready", ready));
}

TEST(Win32Process, ExitCodesAndLimits) {
  struct Case {
    std::string commandLine;
    DWORD code;
  } cases[] = {{"cmd.exe /c exit 7", 7}, {"cmd /c exit 0", 0}};
  for (const Case& c : cases) {
    Process process;
    ASSERT_TRUE(process.StartHidden(c.commandLine)) << c.commandLine;
    ASSERT_TRUE(process.Wait());
    // Neither case expects 99, so a code that was never written shows up.
    DWORD code = 99;
    ASSERT_TRUE(process.GetExitCode(code));
    EXPECT_EQ(code, c.code) << c.commandLine;
  }
  Process process;
  // 11 characters of command and 260 of filler make 271, which Start must refuse with the error
  // for an overlong name.
  EXPECT_FALSE(process.Start("cmd /c rem " + std::string(260, 'x')));
  EXPECT_EQ(GetLastError(), ERROR_FILENAME_EXCED_RANGE);
  // Only some error is asked for here, not a particular one.
  EXPECT_FALSE(process.Start("C:\\nowhere\\missing.exe"));
  EXPECT_NE(GetLastError(), ERROR_SUCCESS);
  // Quotes group words with spaces into one argument and are themselves dropped; the backslashes
  // of the path stay.
  EXPECT_EQ(SplitCommandLine("\"C:\\a b\\x.exe\" -silent \"two words\""),
            (std::vector<std::string>{"C:\\a b\\x.exe", "-silent", "two words"}));
}

TEST(Win32Resources, ProgramResourcesAndVersion) {
  const std::string probe = kFixtures + "/resource_probe.exe";
  std::vector<uint8_t> data;
  ASSERT_TRUE(LoadFileResource(probe, "TXT", 474, data));
  EXPECT_EQ(data, testing_support::ReadBytes(GLAVEN_SOURCE_DIR "/testing/fixtures/data/probe_text.txt"));
  // The resource must equal the DLL's file byte for byte. The same vector is used again, so the
  // load also has to replace the text from before.
  ASSERT_TRUE(LoadFileResource(probe, "avpage", 32782, data));
  EXPECT_EQ(data, testing_support::ReadBytes(kFixtures + "/com_server.dll"));
  ASSERT_TRUE(LoadFileResource(probe, ResourceTypeName(RT_ICON_GROUP), 473, data));
  EXPECT_TRUE(data.empty() || data.size() <= 16);

  // Each row fails at a different stage: unknown type, known type with an unknown number, no such
  // file, and a file that is not a PE image.
  struct Missing {
    std::string path, type;
    int number;
    DWORD error;
  } missing[] = {
      {probe, "NOPE", 1, ERROR_RESOURCE_TYPE_NOT_FOUND},
      {probe, "TXT", 475, ERROR_RESOURCE_NAME_NOT_FOUND},
      {kFixtures + "/none.exe", "TXT", 474, ERROR_FILE_NOT_FOUND},
      {GLAVEN_SOURCE_DIR "/testing/fixtures/data/probe_text.txt", "TXT", 474, ERROR_BAD_EXE_FORMAT},
  };
  for (const Missing& m : missing) {
    EXPECT_FALSE(LoadFileResource(m.path, m.type, m.number, data)) << m.type << m.number;
    // Also shows that LoadFileResource carries the error past the freeing of the module, as the
    // first two rows fail with the module loaded.
    EXPECT_EQ(GetLastError(), m.error) << m.path << " " << m.type << m.number;
  }

  FixedFileInfo info;
  ASSERT_TRUE(GetFileVersionInfo(probe, info));
  EXPECT_EQ(info.signature, 0xFEEF04BDu);
  // The high half is the major and the low half the minor number: 65541 is 1.5. With the low word
  // pair of 1025, which is 0 and 1025, the version reads 1.5.0.1025.
  EXPECT_EQ(info.fileVersionMS, (1u << 16) | 5u);
  EXPECT_EQ(info.fileVersionLS, 1025u);
  // A DLL without a version block has to give false.
  EXPECT_FALSE(GetFileVersionInfo(kFixtures + "/com_server.dll", info));
}

TEST(Win32Shell, LinksAndComServers) {
  testing_support::TempMachine machine;
  const std::string link = machine.dir() + "\\Glaven Admin.lnk";
  ASSERT_EQ(SaveShellLink("C:\\Program Files\\Vorantis\\Q7\\GlavenUI.exe", "Glaven Administration",
                          link),
            S_OK);
  std::string target, description;
  ASSERT_EQ(ReadShellLink(link, target, description), S_OK);
  EXPECT_EQ(target, "C:\\Program Files\\Vorantis\\Q7\\GlavenUI.exe");
  EXPECT_EQ(description, "Glaven Administration");

  HMODULE module = LoadLibrary(kFixtures + "/com_server.dll");
  ASSERT_NE(module, nullptr);
  using Register = int32_t (*)();
  // The export comes back as a plain address, so it must be cast to the function's real signature
  // before the call.
  auto reg = reinterpret_cast<Register>(GetProcAddress(module, "DllRegisterServer"));
  ASSERT_NE(reg, nullptr);
  EXPECT_EQ(reg(), 0);
  // The module is freed only after the call, since reg points into it.
  EXPECT_TRUE(FreeLibrary(module));
  // This DLL loads but lacks the export, which keeps a missing function apart from a missing file,
  // tested below.
  module = LoadLibrary(kFixtures + "/com_server_no_export.dll");
  ASSERT_NE(module, nullptr);
  EXPECT_EQ(GetProcAddress(module, "DllRegisterServer"), nullptr);
  FreeLibrary(module);
  EXPECT_EQ(LoadLibrary(kFixtures + "/missing.dll"), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_MOD_NOT_FOUND);
}

TEST(Win32System, VersionFoldersUserAndDevices) {
  // scripts/test-win32.sh gives the prefix the XP version setting.
  OsVersionInfo version;
  ASSERT_TRUE(GetVersionEx(version));
  // 5.1 is the version number of Windows XP.
  EXPECT_EQ(version.majorVersion, 5u);
  EXPECT_EQ(version.minorVersion, 1u);
  EXPECT_EQ(version.platformId, VER_PLATFORM_WIN32_NT);

  std::string folder;
  ASSERT_TRUE(SHGetSpecialFolderPath(CSIDL_PROGRAM_FILES, folder));
  EXPECT_EQ(folder, "C:\\Program Files");
  ASSERT_TRUE(SHGetSpecialFolderPath(CSIDL_WINDOWS, folder));
  // Compared without regard to case, as the spelling of this folder's name can differ.
  EXPECT_TRUE(EqualsNoCase(folder, "C:\\windows")) << folder;
  EXPECT_EQ(CsidlFromName("CSIDL_COMMON_PROGRAMS"), CSIDL_COMMON_PROGRAMS);
  EXPECT_EQ(CsidlName(CSIDL_APPDATA), "CSIDL_APPDATA");

  EXPECT_FALSE(UserName().empty());
  EXPECT_TRUE(IsAdministratorToken());
  EXPECT_FALSE(FormatSystemMessage(ERROR_ACCESS_DENIED).empty());
  // HResultFromWin32 wraps error 5 as 0x80070005; both forms must lead to the same message.
  EXPECT_EQ(FormatSystemMessage(HResultFromWin32(ERROR_ACCESS_DENIED)),
            FormatSystemMessage(ERROR_ACCESS_DENIED));

  std::vector<uint8_t> output;
  // No device of this name is expected, so the error is that of opening it and the control code
  // plays no part.
  EXPECT_FALSE(DeviceIoControl("\\\\.\\TARVEADM", 0x222004, {}, 64, output));
  EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
}

}  // namespace
}  // namespace platform
