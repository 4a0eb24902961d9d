#include "events/setup_log_file.h"

#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "platform/errors.h"
#include "platform/machine.h"
#include "testing/temp_machine.h"

namespace fs = std::filesystem;
using testing_support::ReadTextFile;
using testing_support::TempMachine;
using testing_support::WriteTextFile;

namespace {

TEST(SetupLogFileTest, AppendsOneCrLfLinePerMessageWithoutTimeOrKind) {
  TempMachine machine;
  EXPECT_EQ(GetSetupLogFilePath(), "C:\\WINDOWS\\Temp\\ZentorInstallLog.txt");
  CSetupLogFile file(GetSetupLogFilePath());
  std::string log = machine.Host(file.GetPath());
  fs::create_directories(fs::path(log).parent_path());
  WriteTextFile(log, "earlier run\r\n");

  CEventList list;
  list.SetFileMode(file);
  AddEvent(list, EVENT_INFO, "first");
  AddEvent(list, EVENT_ERROR, "%s", "50% done, caf\xC3\xA9");

  // Earlier content kept; 8-bit text.
  EXPECT_EQ(ReadTextFile(log), "earlier run\r\nfirst\r\n50% done, caf\xE9\r\n");
  EXPECT_TRUE(list.GetRows().empty());
}

// Whatever a message holds (a record's name, an argument, a system text), it is one row.
TEST(SetupLogFileTest, EveryRowIsOneLine) {
  struct Case {
    std::string message;
    std::string row;
  };
  const Case cases[] = {
      {"Extracted file \"C:\\a\nb.txt\"", "Extracted file \"C:\\a?b.txt\"\r\n"},
      {"x\r\n*** Glaven SETUP COMPLETED SUCCESSFULLY ***", "x??*** Glaven SETUP COMPLETED SUCCESSFULLY ***\r\n"},
      // Overlong line breaks, C1 controls (NEL, CSI) and the raw bytes of either.
      {"x\xc0\x8a" "y\xe0\x80\x8d" "z", "x??y???z\r\n"},
      {"a\xc2\x85" "b\xc2\x9b" "c\x85" "d", "a?b?c?d\r\n"},
      {"tab\there\x1b[2J", "tab?here?[2J\r\n"},
  };
  for (const Case& c : cases) EXPECT_EQ(MakeSetupLogRow(c.message), c.row) << c.message;
}

// A run cut off mid-row (a full disk, a kill) leaves no line for the next run to join.
TEST(SetupLogFileTest, FirstRowStartsALineOfItsOwn) {
  TempMachine machine;
  const std::string log = machine.Host(GetSetupLogFilePath());
  fs::create_directories(fs::path(log).parent_path());
  WriteTextFile(log, "*** Glaven SETUP COMPLETED SUCCESSF");
  {
    CSetupLogFile file(GetSetupLogFilePath());
    file.OnMessage(EVENT_INFO, "=== next run");
    file.OnMessage(EVENT_INFO, "second row");
  }
  CSetupLogFile file(GetSetupLogFilePath());
  file.OnMessage(EVENT_INFO, "third run");
  EXPECT_EQ(ReadTextFile(log),
            "*** Glaven SETUP COMPLETED SUCCESSF\r\n=== next run\r\nsecond row\r\nthird run\r\n");
  EXPECT_EQ(file.GetLostRows(), 0u);
}

// Deleted from outside while the run writes it: the run knows, and later rows are kept.
TEST(SetupLogFileTest, LogDeletedDuringTheRunIsNoticed) {
  TempMachine machine;
  const std::string log = machine.Host(GetSetupLogFilePath());
  fs::create_directories(fs::path(log).parent_path());
  CSetupLogFile file(GetSetupLogFilePath());
  file.OnMessage(EVENT_INFO, "one");
  EXPECT_FALSE(file.WasDeletedDuringRun());
  fs::remove(log);
  file.OnMessage(EVENT_INFO, "two");
  EXPECT_TRUE(file.WasDeletedDuringRun());
  EXPECT_EQ(ReadTextFile(log), "two\r\n");
}

TEST(SetupLogFileTest, FileThatCannotBeOpenedLosesTheMessageQuietly) {
  TempMachine machine;
  CSetupLogFile file(GetSetupLogFilePath());
  std::string log = machine.Host(file.GetPath());
  fs::remove_all(fs::path(log).parent_path());
  // No path at all: nothing is written, not even beside the current folder.
  const fs::path startFolder = fs::current_path();
  const fs::path here = fs::path(machine.dir()) / "here";
  fs::create_directories(here);
  fs::current_path(here);
  CSetupLogFile nowhere("");

  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  EXPECT_NO_THROW(file.OnMessage(EVENT_ERROR, "lost"));
  EXPECT_NO_THROW(nowhere.OnMessage(EVENT_ERROR, "dropped"));
  const std::string printed =
      testing::internal::GetCapturedStdout() + testing::internal::GetCapturedStderr();
  fs::current_path(startFolder);

  EXPECT_EQ(printed, "");
  EXPECT_FALSE(fs::exists(log));
  // Counted, for the run to tell at its end.
  EXPECT_EQ(file.GetLostRows(), 1u);
  EXPECT_EQ(file.GetLostRowsError(), platform::ERROR_PATH_NOT_FOUND);
  EXPECT_EQ(nowhere.GetLostRows(), 0u);
  EXPECT_TRUE(fs::is_empty(here));
}

TEST(SetupLogFileTest, PathIsFixedOnceForTheProcess) {
  TempMachine machine;
  const std::string path = GetSetupLogFilePath();
  ASSERT_FALSE(path.empty());
  std::string error;
  // Moves the Windows folder after the path was found. GetSetupLogFilePath asks for the folder
  // only while its static is empty, so the answer must not change.
  ASSERT_TRUE(platform::SetMachineSetting("folder CSIDL_WINDOWS", "C:\\WinNT", error)) << error;
  EXPECT_EQ(GetSetupLogFilePath(), path);
}

}  // namespace
