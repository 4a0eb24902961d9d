#pragma once
// How glaven-pack shows a builder job: each row as "HH:MM:SS KIND text" on standard output, and,
// on a terminal, a progress bar on standard error while a large file is packed.
#include <string>

#include "builder/builder_jobs.h"
#include "events/event_list.h"

class CJobConsole : public IEventListObserver, public IPackProgress {
 public:
  CJobConsole();

  void OnEventAdded(const EventRow& row) override;
  void OnOldestEventRemoved() override {}
  void OnEventsCleared() override {}

  void OnFileProgress(const std::string& sourceFile, unsigned long long done,
                      unsigned long long total) override;

  // "INFO", "WARNING", "ERROR".
  static const char* KindWord(int kind);

 private:
  void ClearBar();

  bool m_bBarAllowed;
  bool m_bInteractive;
  bool m_bBarShown = false;
  int m_nLastPercent = -1;
};
