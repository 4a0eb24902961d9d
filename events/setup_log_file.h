#pragma once
// The setup log file: where a silent installation's messages go instead of rows.
#include <string>

#include "events/event_list.h"
#include "platform/files.h"

// Appends each message as one 8-bit line (CR LF), without time or kind, in one write to the
// file, which stays open from the first message that finds it to the end of the run. A file
// that cannot be opened loses the message (the next one tries again); the run is not affected.
class CSetupLogFile : public IEventSink {
 public:
  // An empty path drops every message.
  explicit CSetupLogFile(std::string path) : m_file(std::move(path)) {}

  void OnMessage(EventKind kind, const std::string& message) override;
  const std::string& GetPath() const { return m_file.GetPath(); }

 private:
  platform::FileAppender m_file;
};

// One path for the whole process: the first call that finds the Windows folder fixes it as that
// folder + "\Temp\ZentorInstallLog.txt"; empty while the machine has no Windows folder.
const std::string& GetSetupLogFilePath();
