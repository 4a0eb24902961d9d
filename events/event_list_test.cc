#include "events/event_list.h"

#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/machine.h"
#include "testing/temp_machine.h"

namespace fs = std::filesystem;
using testing_support::ReadTextFile;
using testing_support::TempMachine;
using testing_support::WriteTextFile;

namespace {

struct RecordingObserver : IEventListObserver {
  std::vector<std::string> added;
  int removed = 0;
  int cleared = 0;
  void OnEventAdded(const EventRow& row) override { added.push_back(row.strMessage); }
  void OnOldestEventRemoved() override { ++removed; }
  void OnEventsCleared() override { ++cleared; }
};

TEST(EventListTest, KeepsAtMostThousandRowsDroppingTheOldest) {
  TempMachine machine;
  CEventList list(false);
  RecordingObserver observer;
  list.SetObserver(&observer);
  for (int i = 0; i <= 1000; ++i) AddEvent(list, EVENT_INFO, "row %d", i);

  ASSERT_EQ(list.GetRows().size(), 1000u);
  EXPECT_EQ(list.GetRows().front().strMessage, "row 1");
  EXPECT_EQ(list.GetRows().back().strMessage, "row 1000");
  EXPECT_EQ(observer.added.size(), 1001u);
  EXPECT_EQ(observer.removed, 1);

  list.DeleteAllItems();
  EXPECT_TRUE(list.GetRows().empty());
  EXPECT_EQ(observer.cleared, 1);
}

TEST(EventListTest, TimeIsTwoDigitsEach) {
  TempMachine machine;
  struct Case {
    EventTime time;
    const char* text;
  } cases[] = {{{9, 5, 7}, "09:05:07"}, {{0, 0, 0}, "00:00:00"}, {{23, 59, 59}, "23:59:59"}};
  for (const Case& c : cases) {
    CEventList list(false);
    list.SetClock([&] { return c.time; });
    AddEvent(list, EVENT_ERROR, "x");
    ASSERT_EQ(list.GetRows().size(), 1u);
    EXPECT_EQ(list.GetRows()[0].strTime, c.text);
    EXPECT_EQ(list.GetRows()[0].nKind, EVENT_ERROR);
  }
}

TEST(EventListTest, WarningsAndErrorsSoundInformationIsSilent) {
  TempMachine machine;
  struct Case {
    bool sounds;
    int kind;
    std::vector<std::string> played;
  } cases[] = {
      {true, EVENT_WARNING, {"SystemExclamation"}},
      {true, EVENT_ERROR, {"SystemAsterisk"}},
      {true, EVENT_INFO, {}},
      {false, EVENT_ERROR, {}},
  };
  for (const Case& c : cases) {
    CEventList list(c.sounds);
    std::vector<std::string> played;
    list.SetSoundPlayer([&](const std::string& name) { played.push_back(name); });
    AddEvent(list, c.kind, "message");
    EXPECT_EQ(played, c.played) << "kind " << c.kind << " sounds " << c.sounds;
  }
}

TEST(EventListTest, FreeTextWithPercentSignsIsShownUnchanged) {
  TempMachine machine;
  CEventList list(false);
  AddEvent(list, EVENT_ERROR, "%s", "can't open 100%d %s %% C:\\x");
  AddEvent(list, EVENT_INFO, "packing file [%s] , os [%s]", "a%s.exe", "OS_TYPE_WINXP");
  ASSERT_EQ(list.GetRows().size(), 2u);
  EXPECT_EQ(list.GetRows()[0].strMessage, "can't open 100%d %s %% C:\\x");
  EXPECT_EQ(list.GetRows()[1].strMessage, "packing file [a%s.exe] , os [OS_TYPE_WINXP]");
}

TEST(EventListTest, FileModeAppendsOneCrLfLinePerMessageWithoutTimeOrKind) {
  TempMachine machine;
  CEventList list(true);
  EXPECT_EQ(CEventList::GetLogFilePath(), "C:\\WINDOWS\\Temp\\ZentorInstallLog.txt");
  std::string log = machine.Host(CEventList::GetLogFilePath());
  fs::create_directories(fs::path(log).parent_path());
  WriteTextFile(log, "earlier run\r\n");
  std::vector<std::string> played;
  list.SetSoundPlayer([&](const std::string& name) { played.push_back(name); });

  list.SetFileMode();
  AddEvent(list, EVENT_INFO, "first");
  AddEvent(list, EVENT_ERROR, "%s", "50% done, caf\xC3\xA9\nnext");

  // Earlier content kept; text mode turns every line feed into CR LF; 8-bit text.
  EXPECT_EQ(ReadTextFile(log), "earlier run\r\nfirst\r\n50% done, caf\xE9\r\nnext\r\n");
  EXPECT_TRUE(list.GetRows().empty());
  EXPECT_TRUE(played.empty());
}

TEST(EventListTest, LogFileThatCannotBeOpenedLosesTheMessageQuietly) {
  TempMachine machine;
  CEventList list(false);
  std::string log = machine.Host(CEventList::GetLogFilePath());
  fs::remove_all(fs::path(log).parent_path());
  list.SetFileMode();
  AddEvent(list, EVENT_ERROR, "lost");
  EXPECT_FALSE(fs::exists(log));
  EXPECT_TRUE(list.GetRows().empty());
}

TEST(EventListTest, LogPathIsFixedByTheFirstList) {
  TempMachine machine;
  CEventList first(false);
  const std::string path = CEventList::GetLogFilePath();
  ASSERT_FALSE(path.empty());
  std::string error;
  ASSERT_TRUE(platform::SetMachineSetting("folder CSIDL_WINDOWS", "C:\\WinNT", error)) << error;
  CEventList second(false);
  EXPECT_EQ(CEventList::GetLogFilePath(), path);
}

}  // namespace
