#include "events/setup_log_file.h"

#include "platform/files.h"
#include "platform/special_folders.h"
#include "platform/text.h"

std::string MakeSetupLogRow(const std::string& message) {
  // 8-bit text; no text from outside (an argument, a record's name) can start a row of its own.
  return platform::Utf8ToLatin1(platform::MakeOneLine(message)) + "\r\n";
}

void CSetupLogFile::OnMessage(EventKind, const std::string& message) {
  if (m_file.GetPath().empty()) return;
  const std::string row = MakeSetupLogRow(message);
  if (!m_file.Append(row.data(), row.size())) {
    ++m_nLostRows;
    m_nLostRowsError = platform::GetLastError();
  }
}

const std::string& GetSetupLogFilePath() {
  static std::string path;
  if (path.empty()) {
    std::string windows;
    // Without a Windows folder there is no log location; a later call may still find one.
    if (platform::SHGetSpecialFolderPath(platform::CSIDL_WINDOWS, windows) && !windows.empty())
      path = windows + "\\Temp\\ZentorInstallLog.txt";
  }
  return path;
}
