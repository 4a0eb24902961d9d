/*
 * Thin wrappers over the platform's path translation; an empty or untranslatable Windows path
 * comes back as an empty string.
 */
#include "builder/chosen_paths.h"

#include "platform/paths.h"

std::string WindowsFormOfChosenPath(const std::string& hostPath) {
  return platform::HostToWindowsPath(hostPath);
}

std::string HostFormForChooser(const std::string& windowsPath) {
  std::string host;
  if (windowsPath.empty() || !platform::TranslatePath(windowsPath, host)) return std::string();
  return host;
}
