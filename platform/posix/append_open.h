#pragma once
// Opening a file of the image for appending, as both appenders do (internal to platform/posix).
#include <string>

namespace platform::posix {

// Opens the Windows-form `path` for appending (and reading), creating it when missing, and
// refuses a folder or a read-only file. Returns the descriptor, or -1 with the last error set.
int OpenForAppending(const std::string& path);

}  // namespace platform::posix
