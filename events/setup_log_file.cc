#include "events/setup_log_file.h"

#include "platform/files.h"
#include "platform/special_folders.h"
#include "platform/text.h"

void CSetupLogFile::OnMessage(EventKind, const std::string& message) {
  if (m_strPath.empty()) return;
  // 8-bit text written in text mode: every line feed becomes CR LF.
  std::string latin1 = platform::Utf8ToLatin1(message);
  std::string line;
  line.reserve(latin1.size() + 2);
  for (char c : latin1) {
    if (c == '\n') line += '\r';
    line += c;
  }
  line += "\r\n";
  platform::AppendToFile(m_strPath, line.data(), line.size());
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
