/*
 * Turns special folder numbers into Windows-form paths for the image. The shared folder table ties
 * each number to a name, the name forms a settings key, and a setting found under that key wins
 * over the built-in default. Lookups scan the table from the top and keep nothing between calls.
 */
#include "platform/special_folders.h"

#include "platform/errors.h"
#include "platform/machine.h"
#include "platform/posix/errno_map.h"
#include "platform/posix/machine_settings.h"
#include "platform/posix/special_folder_defaults.h"

namespace platform {

namespace posix {

// An unknown number gives an empty key, which the path lookup takes as an invalid parameter; 38
// gives "folder.CSIDL_PROGRAM_FILES".
std::string FolderSettingKey(int csidl) {
  const std::string name = CsidlName(csidl);
  return name.empty() ? std::string() : "folder." + name;
}

}  // namespace posix

bool SHGetSpecialFolderPath(int csidl, std::string& path) {
  std::string key = posix::FolderSettingKey(csidl);
  if (key.empty()) return posix::Fail(ERROR_INVALID_PARAMETER);
  // One read of the settings for both the folder and the user it may belong to.
  posix::Settings settings;
  std::string error;
  // If EnsureMachine fails, settings stays empty and the defaults for Administrator apply.
  if (EnsureMachine(error)) posix::ReadSettingsCached(MachineRoot(), settings, error);
  std::string value = posix::FindSetting(settings, key, "");
  if (value == posix::kRemovedFolder) return posix::Fail(ERROR_FILE_NOT_FOUND);
  path = value.empty()
             ? posix::DefaultSpecialFolder(csidl, posix::FindSetting(settings, "user", "Administrator"))
             : value;
  return true;
}

int CsidlFromName(const std::string& name) {
  for (const auto& row : common::SpecialFolderTable())
    if (name == row.name) return row.csidl;
  return -1;
}

std::string CsidlName(int csidl) {
  for (const auto& row : common::SpecialFolderTable())
    if (row.csidl == csidl) return row.name;
  return "";
}

std::vector<int> KnownCsidls() {
  std::vector<int> numbers;
  for (const auto& row : common::SpecialFolderTable()) numbers.push_back(row.csidl);
  return numbers;
}

}  // namespace platform
