#pragma once
// File names for Windows object names (internal to platform/posix): named objects under the
// image's objects/ and control devices under devices/ become files whose names cannot leave
// their folder.
#include <string>

namespace platform::posix {

// Bytes outside [A-Za-z0-9_{}-] become "%XX", so "\", "/", "." and ".." cannot escape the
// folder and no name starts with "."; very long names are shortened and end in a hash.
std::string ObjectFileName(const std::string& name);

}  // namespace platform::posix
