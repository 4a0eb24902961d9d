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
  fs::create_directories(fs::path(log).parent_path());
  WriteTextFile(log, "earlier run\r\n");

  CEventList list;
  list.SetFileMode(file);
  AddEvent(list, EVENT_INFO, "first");
  AddEvent(list, EVENT_ERROR, "%s", "50% done, caf\xC3\xA9\nnext");

  // Earlier content kept; text mode turns every line feed into CR LF; 8-bit text.
  EXPECT_EQ(ReadTextFile(log), "earlier run\r\nfirst\r\n50% done, caf\xE9\r\nnext\r\n");
  EXPECT_TRUE(list.GetRows().empty());
}

TEST(SetupLogFileTest, FileThatCannotBeOpenedLosesTheMessageQuietly) {
  TempMachine machine;
  CSetupLogFile file(GetSetupLogFilePath());
  std::string log = machine.Host(file.GetPath());
  fs::remove_all(fs::path(log).parent_path());
  file.OnMessage(EVENT_ERROR, "lost");
  EXPECT_FALSE(fs::exists(log));
  CSetupLogFile nowhere("");
  nowhere.OnMessage(EVENT_ERROR, "dropped");  // no path: nothing happens
}

TEST(SetupLogFileTest, PathIsFixedOnceForTheProcess) {
  TempMachine machine;
  const std::string path = GetSetupLogFilePath();
  ASSERT_FALSE(path.empty());
  std::string error;
  ASSERT_TRUE(platform::SetMachineSetting("folder CSIDL_WINDOWS", "C:\\WinNT", error)) << error;
  EXPECT_EQ(GetSetupLogFilePath(), path);
}

}  // namespace
