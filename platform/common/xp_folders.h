#pragma once
// The Windows XP English special folders (internal to the platform implementations): the answers
// of SHGetSpecialFolderPath on a machine image and under a Win32 test root, and the folder tree
// each of them starts with.
#include <string>
#include <vector>

namespace platform::common {

struct SpecialFolderDefault {
  int csidl;
  const char* name;  // "CSIDL_PROGRAM_FILES"
};
// In ascending order of number.
const std::vector<SpecialFolderDefault>& SpecialFolderTable();

// Windows-form default path of a folder for the given user; empty for unknown numbers.
std::string DefaultSpecialFolder(int csidl, const std::string& user);

}  // namespace platform::common
