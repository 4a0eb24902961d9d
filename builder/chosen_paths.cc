#include "builder/chosen_paths.h"

#include "platform/paths.h"

std::string WindowsFormOfChosenPath(const std::string& hostPath) {
  return platform::HostToWindowsPath(hostPath);
}

CCurrentFolderKept::CCurrentFolderKept() : m_strFolder(platform::GetCurrentDirectory()) {}

CCurrentFolderKept::~CCurrentFolderKept() {
  if (!m_strFolder.empty()) platform::SetCurrentDirectory(m_strFolder);
}

std::string HostFormForChooser(const std::string& windowsPath) {
  std::string host;
  if (windowsPath.empty() || !platform::TranslatePath(windowsPath, host)) return std::string();
  return host;
}
