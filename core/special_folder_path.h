#pragma once
// A special folder (CSIDL) as the installer names it. Never throws.
#include <string>

// The special folder's path without trailing backslash; empty when the system has none.
// The folder is never created.
std::string GetSpecialFolderPath(int csidl);
