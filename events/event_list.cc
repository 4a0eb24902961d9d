/*
 * Turns a message into a timed row: in file mode the file sink alone gets it, otherwise the other
 * sinks hear it first, then the row is stored and the observer told.
 */
#include "events/event_list.h"

#include "platform/clock.h"

namespace {

EventTime LocalTimeNow() {
  platform::TimeOfDay now = platform::LocalTimeOfDay();
  EventTime t;
  t.nHour = now.hour;
  t.nMinute = now.minute;
  t.nSecond = now.second;
  return t;
}

}  // namespace

CEventList::CEventList() : m_clock(LocalTimeNow) {}

void CEventList::AddMessage(EventKind kind, const std::string& message) {
  if (m_pFileSink) {
    m_pFileSink->OnMessage(kind, message);
    return;
  }
  // Making room before the append keeps the deque from passing 1000 rows, and the observer hears
  // of the removal before the addition.
  if (m_rows.size() >= MAX_ROWS) {
    m_rows.pop_front();
    if (m_pObserver) m_pObserver->OnOldestEventRemoved();
  }
  for (IEventSink* sink : m_sinks) sink->OnMessage(kind, message);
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
