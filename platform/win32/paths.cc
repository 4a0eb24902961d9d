// Paths on Windows: the paths the programs use are the system's own.
#include "platform/paths.h"

#include "platform/win32/wide.h"
#include "platform/win32/win32_api.h"

namespace platform {

using win32::Narrow;
using win32::Wide;

bool TranslatePath(const std::string& path, std::string& hostPath) {
  hostPath = path;
  return true;
}

std::string HostToWindowsPath(const std::string& hostPath) { return hostPath; }

bool GetFullPathName(const std::string& path, std::string& fullPath) {
  std::wstring full;
  if (!win32api::FullPathName(Wide(path), full)) return false;
  fullPath = Narrow(full);
  return true;
}

bool GetLongPathName(const std::string& path, std::string& longPath) {
  std::wstring result;
  if (!win32api::LongPathName(Wide(path), result)) return false;
  longPath = Narrow(result);
  return true;
}

bool GetShortPathName(const std::string& path, std::string& shortPath) {
  std::wstring result;
  if (!win32api::ShortPathName(Wide(path), result)) return false;
  shortPath = Narrow(result);
  return true;
}

std::string GetCurrentDirectory() { return Narrow(win32api::CurrentFolder()); }

bool SetCurrentDirectory(const std::string& path) {
  return win32api::SetCurrentFolder(Wide(path));
}

bool GetModuleFileName(std::string& path) {
  std::wstring name;
  if (!win32api::ModuleFileName(name)) return false;
  path = Narrow(name);
  return true;
}

bool GetModuleHostPath(std::string& hostPath) { return GetModuleFileName(hostPath); }

bool GetTempPath(std::string& path) {
  std::wstring folder;
  if (!win32api::TempFolder(folder)) return false;
  path = Narrow(folder);
  return true;
}

bool GetTempFileName(const std::string& folder, const std::string& prefix, std::string& path) {
  std::wstring name;
  if (!win32api::TempFileName(Wide(folder), Wide(prefix.substr(0, 3)), name)) return false;
  path = Narrow(name);
  return true;
}

}  // namespace platform
