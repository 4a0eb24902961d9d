// Moves and deletions at the next restart: how they are recorded, and the restart that carries
// them out.
#include "platform/restart.h"

#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/files.h"
#include "platform/machine.h"
#include "platform/registry.h"
#include "platform/text.h"
#include "testing/registry_value.h"
#include "testing/temp_machine.h"

namespace fs = std::filesystem;
using testing_support::ReadTextFile;
using testing_support::TempMachine;
using testing_support::WriteTextFile;

namespace {

constexpr const char* kSessionManager = "SYSTEM\\CurrentControlSet\\Control\\Session Manager";
constexpr const char* kValue = "PendingFileRenameOperations";

// The value's raw bytes; false when it is missing.
bool ReadPendingValue(std::vector<uint8_t>& data, platform::DWORD& type) {
  // The outputs are filled even when the value is missing; only the result tells the two cases
  // apart.
  testing_support::StoredValue value =
      testing_support::ReadRegistryValue(platform::HKEY_LOCAL_MACHINE, kSessionManager, kValue);
  data = value.data;
  type = value.type;
  return value.found();
}

// The assertions end only this helper, not the test that calls it.
void WritePendingValue(const std::vector<uint8_t>& data) {
  platform::RegKey key;
  // Opens the key, or creates it on a machine that does not have it yet.
  ASSERT_EQ(platform::RegCreateKeyEx(platform::HKEY_LOCAL_MACHINE, kSessionManager, 0,
                                     platform::KEY_ALL_ACCESS, key.Receive(), nullptr),
            0);
  ASSERT_EQ(platform::RegSetValueEx(key.Get(), kValue, platform::REG_MULTI_SZ, data.data(),
                                    static_cast<platform::DWORD>(data.size())),
            0);
}

// Low byte first, so A becomes 41 00. No terminator is added; the callers write every NUL
// themselves.
std::vector<uint8_t> Utf16(const std::u16string& text) {
  std::vector<uint8_t> bytes;
  for (char16_t c : text) {
    bytes.push_back(static_cast<uint8_t>(c & 0xFF));
    bytes.push_back(static_cast<uint8_t>(c >> 8));
  }
  return bytes;
}

// None of the files exist, which shows that recording an operation does not look for its source.
TEST(PendingOperations, RecordedAsWindowsRecordsThem) {
  TempMachine machine;
  ASSERT_TRUE(platform::MoveFileEx("C:\\Program Files\\Vorantis\\Q7\\Q7Clean.exe_old", "",
                                   platform::MOVEFILE_DELAY_UNTIL_REBOOT));
  // The folder x and the step back out of it are resolved before recording, so the value holds
  // c:\program files\Q7Clean.exe, with the letter case as given.
  ASSERT_TRUE(platform::MoveFileEx(
      "C:\\WINDOWS\\Temp\\Q7C1.tmp", "c:\\program files\\x\\..\\Q7Clean.exe",
      platform::MOVEFILE_DELAY_UNTIL_REBOOT | platform::MOVEFILE_REPLACE_EXISTING));
  ASSERT_TRUE(platform::MoveFileEx("C:\\a", "C:\\b", platform::MOVEFILE_DELAY_UNTIL_REBOOT));

  std::vector<uint8_t> data;
  platform::DWORD type = 0;
  ASSERT_TRUE(ReadPendingValue(data, type));
  EXPECT_EQ(type, platform::REG_MULTI_SZ);
  // A deletion's target is an empty string; "!" marks a move that replaces its target.
  const std::u16string expected =
      std::u16string(u"\\??\\C:\\Program Files\\Vorantis\\Q7\\Q7Clean.exe_old") + u'\0' + u'\0' +
      u"\\??\\C:\\WINDOWS\\Temp\\Q7C1.tmp" + u'\0' + u"!\\??\\c:\\program files\\Q7Clean.exe" +
      u'\0' + u"\\??\\C:\\a" + u'\0' + u"\\??\\C:\\b" + u'\0' + u'\0';
  // The last two NULs of the expected text have different jobs: the first ends the final string,
  // the second ends the list.
  EXPECT_EQ(data, Utf16(expected));
}

TEST(PendingOperations, RestartCarriesThemOutInOrder) {
  TempMachine machine;
  WriteTextFile(machine.Host("C:\\old.txt"), "old");
  WriteTextFile(machine.Host("C:\\new.tmp"), "new");
  WriteTextFile(machine.Host("C:\\target.txt"), "target");
  WriteTextFile(machine.Host("C:\\blocked.tmp"), "blocked");
  WriteTextFile(machine.Host("C:\\taken.txt"), "taken");
  fs::create_directories(machine.Host("C:\\empty folder"));
  // Compared as a difference, so the test does not depend on where the count starts.
  const unsigned bootsBefore = platform::BootCount();

  const platform::DWORD later = platform::MOVEFILE_DELAY_UNTIL_REBOOT;
  // The order matters: the second move finds its source only after the first one.
  ASSERT_TRUE(platform::MoveFileEx("C:\\old.txt", "C:\\moved.txt", later));
  // The file does not exist under this name yet when its deletion is recorded.
  ASSERT_TRUE(platform::MoveFileEx("C:\\moved.txt", "", later));
  ASSERT_TRUE(platform::MoveFileEx("C:\\new.tmp", "C:\\target.txt",
                                   later | platform::MOVEFILE_REPLACE_EXISTING));
  // Without the replace flag the existing target must win, giving error 183 and leaving both files
  // as they were.
  ASSERT_TRUE(platform::MoveFileEx("C:\\blocked.tmp", "C:\\taken.txt", later));
  // A failure in the middle of the list, followed by one more operation that must still be done.
  ASSERT_TRUE(platform::MoveFileEx("C:\\missing.txt", "", later));
  ASSERT_TRUE(platform::MoveFileEx("C:\\empty folder", "", later));

  std::vector<std::string> report;
  std::string error;
  ASSERT_TRUE(platform::CarryOutRestart(report, error)) << error;
  // One line for each operation in recorded order, the two failures included, and the restart as a
  // whole still succeeds.
  const std::vector<std::string> expected = {
      "moved C:\\old.txt -> C:\\moved.txt",
      "deleted C:\\moved.txt",
      "moved C:\\new.tmp -> C:\\target.txt",
      "failed to move C:\\blocked.tmp -> C:\\taken.txt: Cannot create a file when that file "
      "already exists. (error 183)",
      "failed to delete C:\\missing.txt: The system cannot find the file specified. (error 2)",
      "deleted C:\\empty folder",
  };
  EXPECT_EQ(report, expected);

  EXPECT_FALSE(fs::exists(machine.Host("C:\\old.txt")));
  EXPECT_FALSE(fs::exists(machine.Host("C:\\moved.txt")));
  EXPECT_EQ(ReadTextFile(machine.Host("C:\\target.txt")), "new");
  EXPECT_EQ(ReadTextFile(machine.Host("C:\\taken.txt")), "taken");
  EXPECT_EQ(ReadTextFile(machine.Host("C:\\blocked.tmp")), "blocked");
  EXPECT_FALSE(fs::exists(machine.Host("C:\\empty folder")));

  std::vector<uint8_t> data;
  platform::DWORD type = 0;
  // The value is gone altogether, not left behind as an empty list.
  EXPECT_FALSE(ReadPendingValue(data, type));
  EXPECT_EQ(platform::BootCount(), bootsBefore + 1);

  // A restart with nothing pending only counts the boot.
  ASSERT_TRUE(platform::CarryOutRestart(report, error)) << error;
  // The lines of the first restart are still in the vector when it is passed in again, so this
  // also shows that they are cleared.
  EXPECT_TRUE(report.empty());
  EXPECT_EQ(platform::BootCount(), bootsBefore + 2);
}

// A program written through a temporary file and moved into place at the restart can be run.
TEST(PendingOperations, MovesToProgramNamesAtRestartGiveRunnableFiles) {
  TempMachine machine;
  WriteTextFile(machine.Host("C:\\q7s1A2B.tmp"), "new tool");
  WriteTextFile(machine.Host("C:\\Q7Clean.exe"), "old tool");
  ASSERT_TRUE(platform::MoveFileEx(
      "C:\\q7s1A2B.tmp", "C:\\Q7Clean.exe",
      platform::MOVEFILE_DELAY_UNTIL_REBOOT | platform::MOVEFILE_REPLACE_EXISTING));
  // The execute bit is taken away on purpose, after the move was recorded. The one found at the
  // end can then only come from the restart.
  fs::permissions(machine.Host("C:\\q7s1A2B.tmp"), fs::perms::owner_read | fs::perms::owner_write);

  std::vector<std::string> report;
  std::string error;
  ASSERT_TRUE(platform::CarryOutRestart(report, error)) << error;
  EXPECT_EQ(report, std::vector<std::string>{"moved C:\\q7s1A2B.tmp -> C:\\Q7Clean.exe"});
  EXPECT_EQ(ReadTextFile(machine.Host("C:\\Q7Clean.exe")), "new tool");
  // The file went in with owner read and write (0600) and must come out as 0700: execute is added
  // for the owner, and nothing for anyone else.
  EXPECT_EQ(fs::status(machine.Host("C:\\Q7Clean.exe")).permissions() & fs::perms::all,
            fs::perms::owner_all);
}

TEST(PendingOperations, DamagedValuesAreReportedNotGuessed) {
  TempMachine machine;
  // The file has to exist, or a wrong deletion would go unnoticed.
  WriteTextFile(machine.Host("C:\\keep.txt"), "keep");
  // A source whose target string is missing must not be taken for a deletion.
  WritePendingValue(Utf16(std::u16string(u"\\??\\C:\\keep.txt") + u'\0' + u'\0'));
  // The value just written has two NULs after the path: one ends the source, the other the list. A
  // recorded deletion would have a third, for its empty target.
  std::vector<std::string> report;
  std::string error;
  // An incomplete record does not fail the restart; it only appears in the report.
  ASSERT_TRUE(platform::CarryOutRestart(report, error)) << error;
  EXPECT_EQ(report, std::vector<std::string>{
                        "failed to carry out C:\\keep.txt: its record has no target"});
  EXPECT_TRUE(fs::exists(machine.Host("C:\\keep.txt")));

  // A value of another type stays untouched, and the restart says what it could not read.
  platform::RegKey key;
  // WritePendingValue stores a REG_MULTI_SZ, so a value of another type has to be written by hand.
  ASSERT_EQ(platform::RegCreateKeyEx(platform::HKEY_LOCAL_MACHINE, kSessionManager, 0,
                                     platform::KEY_ALL_ACCESS, key.Receive(), nullptr),
            0);
  const char text[] = "x";
  ASSERT_EQ(platform::RegSetValueEx(key.Get(), kValue, platform::REG_BINARY, text, 1), 0);
  // Taken here because the first restart above has already been counted.
  const unsigned boots = platform::BootCount();
  EXPECT_FALSE(platform::CarryOutRestart(report, error));
  EXPECT_NE(error.find("PendingFileRenameOperations"), std::string::npos) << error;
  // A restart that could not read its list does not count as a boot.
  EXPECT_EQ(platform::BootCount(), boots);
  // Recording a new operation must fail as well, since adding to a value of unknown form would
  // destroy what it holds.
  EXPECT_FALSE(platform::MoveFileEx("C:\\keep.txt", "", platform::MOVEFILE_DELAY_UNTIL_REBOOT));
  EXPECT_EQ(platform::GetLastError(), platform::ERROR_INVALID_DATA);
}

// Goes through a refusal and then a success with the same recorded deletion, so the refusal must
// leave that record in place.
TEST(Restart, NeedsTheShutdownPrivilegeEnabled) {
  TempMachine machine;
  WriteTextFile(machine.Host("C:\\doomed.txt"), "x");
  ASSERT_TRUE(platform::MoveFileEx("C:\\doomed.txt", "", platform::MOVEFILE_DELAY_UNTIL_REBOOT));
  std::string error;
  // The privilege belongs to the machine's settings, so the test can withhold it whatever the
  // rights of the user running it.
  ASSERT_TRUE(platform::SetMachineSetting("shutdown-privilege", "no", error)) << error;

  EXPECT_FALSE(platform::EnableShutdownPrivilege());
  EXPECT_EQ(platform::GetLastError(), platform::ERROR_NOT_ALL_ASSIGNED);
  std::vector<std::string> report;
  // The request is turned down before anything is read or moved, so the file is still there and
  // the boot count still 0.
  EXPECT_FALSE(platform::RequestRestart(&report));
  EXPECT_EQ(platform::GetLastError(), platform::ERROR_PRIVILEGE_NOT_HELD);
  EXPECT_TRUE(fs::exists(machine.Host("C:\\doomed.txt")));
  EXPECT_EQ(platform::BootCount(), 0u);

  // Changing the setting is not enough: the process must ask for the privilege again, because the
  // failed attempt left it disabled.
  ASSERT_TRUE(platform::SetMachineSetting("shutdown-privilege", "yes", error)) << error;
  ASSERT_TRUE(platform::EnableShutdownPrivilege());
  ASSERT_TRUE(platform::RequestRestart(&report));
  EXPECT_EQ(report, std::vector<std::string>{"deleted C:\\doomed.txt"});
  EXPECT_FALSE(fs::exists(machine.Host("C:\\doomed.txt")));
  EXPECT_EQ(platform::BootCount(), 1u);
}

}  // namespace
