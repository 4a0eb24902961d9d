#include "events/event_list.h"

#include "platform/clock.h"
#include "platform/files.h"
#include "platform/sound.h"
#include "platform/special_folders.h"
#include "platform/text.h"

namespace {

std::string& LogFilePath() {
  static std::string path;
  return path;
}

EventTime LocalTimeNow() {
  platform::TimeOfDay now = platform::LocalTimeOfDay();
  EventTime t;
  t.nHour = now.hour;
  t.nMinute = now.minute;
  t.nSecond = now.second;
  return t;
}

const char* SoundOfKind(int kind) {
  switch (kind) {
    case EVENT_WARNING: return "SystemExclamation";
    case EVENT_ERROR: return "SystemAsterisk";
    default: return nullptr;
  }
}

}  // namespace

CEventList::CEventList(bool bSounds)
    : m_bSounds(bSounds), m_soundPlayer(platform::PlaySystemSound), m_clock(LocalTimeNow) {
  std::string& path = LogFilePath();
  if (path.empty()) {
    std::string windows;
    // Without a Windows folder there is no log location; a later list may still find one.
    if (platform::SHGetSpecialFolderPath(platform::CSIDL_WINDOWS, windows) && !windows.empty())
      path = windows + "\\Temp\\ZentorInstallLog.txt";
  }
}

const std::string& CEventList::GetLogFilePath() { return LogFilePath(); }

void CEventList::AddMessage(int kind, const std::string& message) {
  if (m_bFileMode) {
    AppendToLogFile(message);
    return;
  }
  if (m_rows.size() >= MAX_ROWS) {
    m_rows.pop_front();
    if (m_pObserver) m_pObserver->OnOldestEventRemoved();
  }
  if (m_bSounds) {
    if (const char* sound = SoundOfKind(kind)) {
      if (m_soundPlayer) m_soundPlayer(sound);
    }
  }
  EventTime t = m_clock ? m_clock() : EventTime{};
  EventRow row;
  row.nKind = kind;
  row.strTime = fmt::sprintf("%02d:%02d:%02d", t.nHour, t.nMinute, t.nSecond);
  row.strMessage = message;
  m_rows.push_back(std::move(row));
  if (m_pObserver) m_pObserver->OnEventAdded(m_rows.back());
}

void CEventList::DeleteAllItems() {
  m_rows.clear();
  if (m_pObserver) m_pObserver->OnEventsCleared();
}

void CEventList::AppendToLogFile(const std::string& message) const {
  const std::string& path = LogFilePath();
  if (path.empty()) return;
  // 8-bit text written in text mode: every line feed becomes CR LF.
  std::string latin1 = platform::Utf8ToLatin1(message);
  std::string line;
  line.reserve(latin1.size() + 2);
  for (char c : latin1) {
    if (c == '\n') line += '\r';
    line += c;
  }
  line += "\r\n";
  // A log that cannot be opened loses the message; the run is not affected.
  platform::AppendToFile(path, line.data(), line.size());
}
