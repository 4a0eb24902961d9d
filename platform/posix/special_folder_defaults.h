#pragma once
// The image's special folders (internal to platform/posix): the Windows XP English defaults of
// platform/common, and the settings that override them.
#include <string>

#include "platform/common/xp_folders.h"

namespace platform::posix {

using common::DefaultSpecialFolder;
using common::SpecialFolderDefault;
using common::SpecialFolderTable;

// Settings key of a folder's override ("folder.CSIDL_PROGRAM_FILES"); its value is a
// Windows path or "none" (the folder is removed).
std::string FolderSettingKey(int csidl);
constexpr const char* kRemovedFolder = "none";

}  // namespace platform::posix
