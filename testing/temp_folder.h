#pragma once
// The temporary folder behind a test's machine, the same on every platform.
#include <string>

namespace testing_support {

// A new, empty folder of its own under the system's temporary folder.
std::string MakeTempFolder();

// Removes the folder with everything in it, read-only files that a test left included.
void RemoveTempFolder(const std::string& folder);

}  // namespace testing_support
