#pragma once
// The Windows XP English special folders (internal to platform/posix): used for the answers of
// SHGetSpecialFolderPath and for the folder tree of a fresh image.
#include <string>
#include <vector>

namespace platform::posix {

struct SpecialFolderDefault {
  int csidl;
  const char* name;  // "CSIDL_PROGRAM_FILES"
};
const std::vector<SpecialFolderDefault>& SpecialFolderTable();

// Windows-form default path of a folder for the given user; empty for unknown numbers.
std::string DefaultSpecialFolder(int csidl, const std::string& user);

// Settings key of a folder's override ("folder.CSIDL_PROGRAM_FILES"); its value is a
// Windows path or "none" (the folder is removed).
std::string FolderSettingKey(int csidl);
constexpr const char* kRemovedFolder = "none";

}  // namespace platform::posix
