#pragma once
// The rows in which the installer and the builder report: kind, local time, text. Plain C++;
// a list control (or the command line) shows them through IEventListObserver. In file mode the
// messages go to the setup log file instead.
#include <cstddef>
#include <deque>
#include <functional>
#include <string>

#include <fmt/printf.h>

// The value is also the index of the row's icon.
enum EventKind { EVENT_WARNING = 0, EVENT_ERROR = 1, EVENT_INFO = 2 };

struct EventRow {
  int nKind = EVENT_INFO;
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

class CEventList {
 public:
  static constexpr size_t MAX_ROWS = 1000;

  // The first list of the process fixes the setup log file path.
  explicit CEventList(bool bSounds);
  CEventList(const CEventList&) = delete;
  CEventList& operator=(const CEventList&) = delete;

  // From now on messages go to the setup log file; nothing switches it off.
  void SetFileMode() { m_bFileMode = true; }
  bool IsFileMode() const { return m_bFileMode; }

  // Adds one formatted message (use AddEvent for formats).
  void AddMessage(int kind, const std::string& message);
  void DeleteAllItems();

  const std::deque<EventRow>& GetRows() const { return m_rows; }
  void SetObserver(IEventListObserver* observer) { m_pObserver = observer; }

  // Windows folder + "\Temp\ZentorInstallLog.txt", or empty when the machine had no Windows
  // folder when the first list was made (file-mode messages are then dropped).
  static const std::string& GetLogFilePath();

  // Seams for tests and for platforms without sounds: where sounds go and what time it is.
  void SetSoundPlayer(std::function<void(const std::string&)> player) {
    m_soundPlayer = std::move(player);
  }
  void SetClock(std::function<EventTime()> clock) { m_clock = std::move(clock); }

 private:
  void AppendToLogFile(const std::string& message) const;

  bool m_bSounds;
  bool m_bFileMode = false;
  std::deque<EventRow> m_rows;
  IEventListObserver* m_pObserver = nullptr;
  std::function<void(const std::string&)> m_soundPlayer;
  std::function<EventTime()> m_clock;
};

// Formats printf-style and adds the row. Free text (a path, an exception's message) must be an
// argument of "%s", never the format. Always reports success.
template <typename... Args>
bool AddEvent(CEventList& list, int kind, const char* format, const Args&... args) {
  list.AddMessage(kind, fmt::sprintf(format, args...));
  return true;
}
