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

// Characters Windows refuses in a file name (ERROR_INVALID_NAME): controls, wildcards, quotes,
// pipes, angle brackets and the colon (no file streams here).
bool IsRefusedNameCharacter(char c);
// Whether Windows makes an entry of exactly this name in a folder: one component, none of the
// characters above, and no trailing dot or space (Windows drops those).
bool IsNameKeptAsIs(std::string_view name);

}  // namespace platform
