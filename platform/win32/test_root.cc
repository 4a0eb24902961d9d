#include "platform/win32/test_root.h"

#include "platform/win32/wide.h"

namespace platform::win32 {

namespace {

TestRoot* g_root = nullptr;

char Upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

bool IsSlash(char c) { return c == '\\' || c == '/'; }

// Whether path is folder or lies below it, without regard to letter case or slash kind.
bool Inside(const std::string& path, const std::string& folder) {
  if (folder.empty() || path.size() < folder.size()) return false;
  for (size_t i = 0; i < folder.size(); ++i) {
    const char a = path[i], b = folder[i];
    if (IsSlash(a) && IsSlash(b)) continue;
    if (Upper(a) != Upper(b)) return false;
  }
  return path.size() == folder.size() || IsSlash(path[folder.size()]);
}

// Whether path lies in the scratch folder, spelt long or short.
bool InScratch(const std::string& path) {
  return Inside(path, g_root->scratch) ||
         (!g_root->scratchShort.empty() && Inside(path, g_root->scratchShort));
}

}  // namespace

TestRoot* ActiveTestRoot() { return g_root; }
void SetTestRoot(TestRoot* root) { g_root = root; }

std::string SystemPath(const std::string& path) {
  if (!g_root || InScratch(path)) return path;
  if (path.size() >= 2 && Upper(path[0]) == 'C' && path[1] == ':' &&
      (path.size() == 2 || IsSlash(path[2])))
    return g_root->drive + (path.size() == 2 ? std::string("\\") : path.substr(2));
  return path;
}

std::wstring WidePath(const std::string& path) { return Wide(SystemPath(path)); }

std::string ProgramPath(const std::string& systemPath) {
  if (!g_root) return systemPath;
  // The drive folder is "drive_c" below the scratch folder in either spelling.
  for (const std::string* scratch : {&g_root->scratch, &g_root->scratchShort}) {
    if (scratch->empty()) continue;
    const std::string drive = *scratch + g_root->drive.substr(g_root->scratch.size());
    if (!Inside(systemPath, drive)) continue;
    const std::string rest = systemPath.substr(drive.size());
    return "C:" + (rest.empty() ? std::string("\\") : rest);
  }
  return systemPath;
}

}  // namespace platform::win32
