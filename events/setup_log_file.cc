#include "events/setup_log_file.h"

#include "platform/files.h"
#include "platform/special_folders.h"
#include "platform/text.h"

void CSetupLogFile::OnMessage(EventKind, const std::string& message) {
  if (m_file.GetPath().empty()) return;
  // 8-bit text written in text mode: every line feed becomes CR LF. The row is built in the one
  // string that is written, in one write.
  std::string line = platform::Utf8ToLatin1(message);
  for (size_t at = line.find('\n'); at != std::string::npos; at = line.find('\n', at + 2))
    line.insert(at, 1, '\r');
  line += "\r\n";
  m_file.Append(line.data(), line.size());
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
