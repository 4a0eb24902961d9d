// Paths on Windows: the paths the programs use are the system's own, but under a test root,
// where C: stands for a folder of the test's.
#include "platform/paths.h"

#include "platform/win32/test_root.h"
#include "platform/win32/wide.h"
#include "platform/win32/win32_api.h"

namespace platform {

using win32::Narrow;
using win32::Wide;

bool TranslatePath(const std::string& path, std::string& hostPath) {
  hostPath = win32::SystemPath(path);
  return true;
}

std::string HostToWindowsPath(const std::string& hostPath) { return win32::ProgramPath(hostPath); }

bool GetFullPathName(const std::string& path, std::string& fullPath) {
  std::wstring full;
  if (!win32api::FullPathName(Wide(path), full)) return false;
  fullPath = win32::ProgramPath(Narrow(full));
  return true;
}

bool GetLongPathName(const std::string& path, std::string& longPath) {
  std::wstring result;
  if (!win32api::LongPathName(win32::WidePath(path), result)) return false;
  longPath = win32::ProgramPath(Narrow(result));
  return true;
}

bool GetShortPathName(const std::string& path, std::string& shortPath) {
  std::wstring result;
  if (!win32api::ShortPathName(win32::WidePath(path), result)) return false;
  shortPath = win32::ProgramPath(Narrow(result));
  return true;
}

std::string GetCurrentDirectory() {
  return win32::ProgramPath(Narrow(win32api::CurrentFolder()));
}

bool SetCurrentDirectory(const std::string& path) {
  return win32api::SetCurrentFolder(win32::WidePath(path));
}

bool GetModuleFileName(std::string& path) {
  std::wstring name;
  if (!win32api::ModuleFileName(name)) return false;
  path = Narrow(name);
  return true;
}

bool GetModuleHostPath(std::string& hostPath) { return GetModuleFileName(hostPath); }

bool GetTempPath(std::string& path) {
  if (const win32::TestRoot* root = win32::ActiveTestRoot()) {
    path = "C:\\Documents and Settings\\" + root->user + "\\Local Settings\\Temp\\";
    return true;
  }
  std::wstring folder;
  if (!win32api::TempFolder(folder)) return false;
  path = Narrow(folder);
  return true;
}

bool GetTempFileName(const std::string& folder, const std::string& prefix, std::string& path) {
  std::wstring name;
  if (!win32api::TempFileName(win32::WidePath(folder), Wide(prefix.substr(0, 3)), name))
    return false;
  path = win32::ProgramPath(Narrow(name));
  return true;
}

}  // namespace platform
