#pragma once
// The rows in which the installer and the builder report: kind, local time, text. A plain model:
// a list control (or the command line) mirrors it through IEventListObserver, and whatever else
// a message must reach (the sounds, the setup log file) hangs beside it as an IEventSink. It
// touches no file and no device, so a view over it is tested without a machine image.
//
// Threads: one, the interface thread of whoever owns the list; nothing is queued.
#include <cstddef>
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include <fmt/printf.h>

// The value is also the index of the row's icon.
enum EventKind : int { EVENT_WARNING = 0, EVENT_ERROR = 1, EVENT_INFO = 2 };

struct EventRow {
  EventKind nKind = EVENT_INFO;
  std::string strTime;     // "HH:MM:SS", local time
  std::string strMessage;
};

struct EventTime {
  int nHour = 0;
  int nMinute = 0;
  int nSecond = 0;
};

// Told of every change of the rows, in order, so that a view can mirror them.
class IEventListObserver {
 public:
  virtual ~IEventListObserver() = default;
  virtual void OnEventAdded(const EventRow& row) = 0;  // appended at the end
  virtual void OnOldestEventRemoved() = 0;           // row 0 went
  virtual void OnEventsCleared() = 0;
};

// Hears a message as it is added: the sounds beside the rows, or the log file instead of them.
class IEventSink {
 public:
  virtual ~IEventSink() = default;
  virtual void OnMessage(EventKind kind, const std::string& message) = 0;
};

class CEventList {
 public:
  static constexpr size_t MAX_ROWS = 1000;

  CEventList();
  CEventList(const CEventList&) = delete;
  CEventList& operator=(const CEventList&) = delete;

  // Every later row is told to sink too (the sounds). The list does not own it.
  void AddSink(IEventSink& sink) { m_sinks.push_back(&sink); }
  // File mode: from now on messages go to logFile alone, not to the rows nor to other sinks.
  // Nothing switches it off.
  void SetFileMode(IEventSink& logFile) { m_pFileSink = &logFile; }
  bool IsFileMode() const { return m_pFileSink != nullptr; }

  // Adds one formatted message (use AddEvent for formats).
  void AddMessage(EventKind kind, const std::string& message);
  void DeleteAllItems();

  const std::deque<EventRow>& GetRows() const { return m_rows; }
  void SetObserver(IEventListObserver* observer) { m_pObserver = observer; }

  // What time it is; the local time unless a test says otherwise.
  void SetClock(std::function<EventTime()> clock) { m_clock = std::move(clock); }

 private:
  std::deque<EventRow> m_rows;
  IEventListObserver* m_pObserver = nullptr;
  IEventSink* m_pFileSink = nullptr;
  std::vector<IEventSink*> m_sinks;
  std::function<EventTime()> m_clock;
};

// Formats printf-style and adds the row. Free text (a path, an exception's message) must be an
// argument of "%s", never the format. Always reports success.
template <typename... Args>
bool AddEvent(CEventList& list, EventKind kind, const char* format, const Args&... args) {
  list.AddMessage(kind, fmt::sprintf(format, args...));
  return true;
}
