#pragma once
// The two parts of a path around its last separator: '/' in host paths, '\' in Windows paths.
#include <string>
#include <string_view>

namespace platform {

// Everything before the last separator: "" when there is none, the separator itself when it
// comes first (the root folder).
std::string FolderOf(std::string_view path, char separator);
// Everything after the last separator: the whole path when there is none.
std::string BaseName(std::string_view path, char separator);

}  // namespace platform
