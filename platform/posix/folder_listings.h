#pragma once
// Letter-case-insensitive lookups of names in folders (internal to platform/posix).
#include <sys/stat.h>

#include <string>

namespace platform::posix {

// The entry of the folder that matches name without regard to ASCII letter case; the first in
// byte order when several do. False when there is none or the folder cannot be read.
// folderStat is the folder's lstat when the caller has it (null: looked up here).
// Listings are kept for folders looked up often (an installation writing thousands of new
// files into a few folders) and kept exact by the kernel's notices of every change to them,
// this process's own included.
bool FindNameIgnoringCase(const std::string& folder, const struct stat* folderStat,
                          const std::string& name, std::string& found);

}  // namespace platform::posix
