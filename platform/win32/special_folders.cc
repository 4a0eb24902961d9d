// Special folders as the system gives them, or as a test root holds them.
#include "platform/special_folders.h"

#include "platform/common/xp_folders.h"
#include "platform/win32/handle_slot.h"
#include "platform/win32/test_root.h"
#include "platform/win32/wide.h"
#include "platform/win32/win32_api.h"

namespace platform {

bool SHGetSpecialFolderPath(int csidl, std::string& path) {
  if (win32::TestRoot* root = win32::ActiveTestRoot()) {
    const auto it = root->folders.find(csidl);
    const std::string folder = it != root->folders.end()
                                   ? it->second
                                   : common::DefaultSpecialFolder(csidl, root->user);
    if (folder.empty()) return win32::Fail(CsidlName(csidl).empty() ? ERROR_INVALID_PARAMETER
                                                                    : ERROR_FILE_NOT_FOUND);
    path = folder;
    return true;
  }
  std::wstring folder;
  if (!win32api::SpecialFolder(csidl, folder)) return false;
  path = win32::Narrow(folder);
  return true;
}

int CsidlFromName(const std::string& name) {
  for (const auto& f : common::SpecialFolderTable())
    if (name == f.name) return f.csidl;
  return -1;
}

std::string CsidlName(int csidl) {
  for (const auto& f : common::SpecialFolderTable())
    if (f.csidl == csidl) return f.name;
  return "";
}

std::vector<int> KnownCsidls() {
  std::vector<int> numbers;
  for (const auto& f : common::SpecialFolderTable()) numbers.push_back(f.csidl);
  return numbers;
}

}  // namespace platform
