/*
 * Checks the log sink against real files: each test makes a TempMachine, takes the path from
 * GetSetupLogFilePath and, where it needs the file, finds it through Host. That path is a static
 * of the process, so tests that run together share the first one found.
 */
#include "events/setup_log_file.h"

#include <filesystem>
#include <string>

#include <gtest/gtest.h>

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
  // The folder has to be there before the first message, since a file that cannot be opened loses
  // the message.
  fs::create_directories(fs::path(log).parent_path());
  WriteTextFile(log, "earlier run\r\n");

  CEventList list;
  list.SetFileMode(file);
  AddEvent(list, EVENT_INFO, "first");
  // The two bytes C3 A9 become the one byte E9, and the inner line feed gains a carriage return,
  // so this single message fills two lines of the file.
  AddEvent(list, EVENT_ERROR, "%s", "50% done, caf\xC3\xA9\nnext");

  // Earlier content kept; text mode turns every line feed into CR LF; 8-bit text.
  EXPECT_EQ(ReadTextFile(log), "earlier run\r\nfirst\r\n50% done, caf\xE9\r\nnext\r\n");
  EXPECT_TRUE(list.GetRows().empty());
}

TEST(SetupLogFileTest, FileThatCannotBeOpenedLosesTheMessageQuietly) {
  TempMachine machine;
  CSetupLogFile file(GetSetupLogFilePath());
  std::string log = machine.Host(file.GetPath());
  // Taking away the folder is what makes the open fail for the first sink.
  fs::remove_all(fs::path(log).parent_path());
  // No path at all: nothing is written, not even beside the current folder.
  const fs::path startFolder = fs::current_path();
  const fs::path here = fs::path(machine.dir()) / "here";
  fs::create_directories(here);
  // Working from an empty folder means that a file wrongly made from the empty path would show up
  // in it.
  fs::current_path(here);
  CSetupLogFile nowhere("");

  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  EXPECT_NO_THROW(file.OnMessage(EVENT_ERROR, "lost"));
  EXPECT_NO_THROW(nowhere.OnMessage(EVENT_ERROR, "dropped"));
  const std::string printed =
      testing::internal::GetCapturedStdout() + testing::internal::GetCapturedStderr();
  // The current folder belongs to the whole process, so it is put back for whatever runs next.
  fs::current_path(startFolder);

  EXPECT_EQ(printed, "");
  EXPECT_FALSE(fs::exists(log));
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
