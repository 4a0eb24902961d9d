// The model alone: no machine image is selected in this program, and no sound is played.
#include "events/event_list.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "events/event_sounds.h"

namespace {

// Keeps texts and counts of its own, so a test can compare what the observer was told with what
// the list still holds.
struct RecordingObserver : IEventListObserver {
  std::vector<std::string> added;
  int removed = 0;
  int cleared = 0;
  void OnEventAdded(const EventRow& row) override { added.push_back(row.strMessage); }
  void OnOldestEventRemoved() override { ++removed; }
  void OnEventsCleared() override { ++cleared; }
};

struct RecordingSink : IEventSink {
  std::vector<std::string> messages;
  void OnMessage(EventKind kind, const std::string& message) override {
    // The kind is written as its number, so a warning "after 1" is kept as "0 after 1".
    messages.push_back(std::to_string(kind) + " " + message);
  }
};

TEST(EventListTest, KeepsAtMostThousandRowsDroppingTheOldest) {
  CEventList list;
  RecordingObserver observer;
  list.SetObserver(&observer);
  // i runs from 0 to 1000, which makes 1001 messages: the last one finds 1000 rows, so "row 0"
  // goes before "row 1000" is added.
  for (int i = 0; i <= 1000; ++i) AddEvent(list, EVENT_INFO, "row %d", i);

  ASSERT_EQ(list.GetRows().size(), 1000u);
  EXPECT_EQ(list.GetRows().front().strMessage, "row 1");
  EXPECT_EQ(list.GetRows().back().strMessage, "row 1000");
  // The observer heard of every addition, also that of the row that has since gone: 1001 added
  // less 1 removed gives the 1000 rows.
  EXPECT_EQ(observer.added.size(), 1001u);
  EXPECT_EQ(observer.removed, 1);

  list.DeleteAllItems();
  EXPECT_TRUE(list.GetRows().empty());
  EXPECT_EQ(observer.cleared, 1);
}

TEST(EventListTest, TimeIsTwoDigitsEach) {
  struct Case {
    EventTime time;
    const char* text;
  } cases[] = {{{9, 5, 7}, "09:05:07"}, {{0, 0, 0}, "00:00:00"}, {{23, 59, 59}, "23:59:59"}};
  for (const Case& c : cases) {
    CEventList list;
    // The clock must be set before the event is added, because the time is turned into text at
    // that moment and not when the row is read.
    list.SetClock([&] { return c.time; });
    AddEvent(list, EVENT_ERROR, "x");
    ASSERT_EQ(list.GetRows().size(), 1u);
    EXPECT_EQ(list.GetRows()[0].strTime, c.text);
    EXPECT_EQ(list.GetRows()[0].nKind, EVENT_ERROR);
  }
  // The local time by default: some well-formed time.
  CEventList list;
  AddEvent(list, EVENT_INFO, "now");
  // The hour is whatever the machine says, so the length stands in for the value: "HH:MM:SS" has 8
  // characters.
  EXPECT_EQ(list.GetRows()[0].strTime.size(), 8u);
}

TEST(EventListTest, WarningsAndErrorsSoundInformationIsSilent) {
  struct Case {
    EventKind kind;
    std::vector<std::string> played;
  } cases[] = {
      {EVENT_WARNING, {"SystemExclamation"}},
      {EVENT_ERROR, {"SystemAsterisk"}},
      {EVENT_INFO, {}},
  };
  for (const Case& c : cases) {
    std::vector<std::string> played;
    // The player holds a reference to played and the list keeps a bare pointer to sounds, so they
    // are declared in that order and the list goes first.
    CEventSounds sounds([&](const std::string& name) { played.push_back(name); });
    CEventList list;
    list.AddSink(sounds);
    AddEvent(list, c.kind, "message");
    EXPECT_EQ(played, c.played) << "kind " << c.kind;
  }
}

TEST(EventListTest, FreeTextWithPercentSignsIsShownUnchanged) {
  CEventList list;
  // As an argument of "%s" the text is copied unread; used as the format, its "%d" and "%s" would
  // ask for arguments that were not passed.
  AddEvent(list, EVENT_ERROR, "%s", "can't open 100%d %s %% C:\\x");
  AddEvent(list, EVENT_INFO, "packing file [%s] , os [%s]", "a%s.exe", "OS_TYPE_WINXP");
  ASSERT_EQ(list.GetRows().size(), 2u);
  EXPECT_EQ(list.GetRows()[0].strMessage, "can't open 100%d %s %% C:\\x");
  EXPECT_EQ(list.GetRows()[1].strMessage, "packing file [a%s.exe] , os [OS_TYPE_WINXP]");
}

TEST(EventListTest, FileModeSendsEverythingToTheLogSinkAloneFromThenOn) {
  CEventList list;
  RecordingObserver observer;
  RecordingSink sounds, log;
  list.SetObserver(&observer);
  list.AddSink(sounds);
  AddEvent(list, EVENT_ERROR, "before");
  EXPECT_FALSE(list.IsFileMode());

  list.SetFileMode(log);
  AddEvent(list, EVENT_WARNING, "after %d", 1);
  AddEvent(list, EVENT_INFO, "%s", "second");

  EXPECT_TRUE(list.IsFileMode());
  // The error from before the switch is absent, as SetFileMode hands no earlier message to the
  // log.
  EXPECT_EQ(log.messages, (std::vector<std::string>{"0 after 1", "2 second"}));
  EXPECT_EQ(sounds.messages, std::vector<std::string>{"1 before"});
  // The earlier row stays: switching clears nothing, and later messages return before they reach
  // the rows, the sinks or the observer.
  ASSERT_EQ(list.GetRows().size(), 1u);
  EXPECT_EQ(observer.added, std::vector<std::string>{"before"});
}

}  // namespace
