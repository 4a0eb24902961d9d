#pragma once
// The setup log file: where a silent installation's messages go instead of rows.
#include <cstddef>
#include <string>

#include "events/event_list.h"
#include "platform/errors.h"
#include "platform/files.h"

// Appends each message as one 8-bit line (CR LF), without time or kind, in one write to the
// file, which stays open from the first message that finds it to the end of the run. A row is
// one line whatever its text holds (controls show as '?'), and it is written whole or not at
// all; the first row starts a line of its own even when an earlier run was cut off mid-row. A
// row that cannot be written is lost and counted; the run is not affected.
class CSetupLogFile : public IEventSink {
 public:
  // An empty path drops every message.
  explicit CSetupLogFile(std::string path) : m_file(std::move(path), "\r\n") {}

  void OnMessage(EventKind kind, const std::string& message) override;
  const std::string& GetPath() const { return m_file.GetPath(); }

  // Rows that did not reach the file, and the system error of the last of them.
  size_t GetLostRows() const { return m_nLostRows; }
  platform::DWORD GetLostRowsError() const { return m_nLostRowsError; }
  // The file was deleted during the run: later rows went to a new one of the same name.
  bool WasDeletedDuringRun() const { return m_file.WasDeletedWhileOpen(); }

 private:
  platform::FileAppender m_file;
  size_t m_nLostRows = 0;
  platform::DWORD m_nLostRowsError = 0;
};

// The row as it goes into the file: one 8-bit line, ended by CR LF.
std::string MakeSetupLogRow(const std::string& message);

// One path for the whole process: the first call that finds the Windows folder fixes it as that
// folder + "\Temp\ZentorInstallLog.txt"; empty while the machine has no Windows folder.
const std::string& GetSetupLogFilePath();
