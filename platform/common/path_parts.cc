#include "platform/path_parts.h"

#include <cstring>

namespace platform {

std::string FolderOf(std::string_view path, char separator) {
  const size_t at = path.find_last_of(separator);
  if (at == std::string_view::npos) return std::string();
  // A separator at index 0 is kept, so "/top" gives "/" and not an empty folder.
  return std::string(path.substr(0, at == 0 ? 1 : at));
}

std::string BaseName(std::string_view path, char separator) {
  const size_t at = path.find_last_of(separator);
  return std::string(at == std::string_view::npos ? path : path.substr(at + 1));
}

bool IsRefusedNameCharacter(char c) {
  return static_cast<unsigned char>(c) < 0x20 || (c != 0 && std::strchr("<>:\"|?*", c));
}

bool IsNameKeptAsIs(std::string_view name) {
  if (name.empty() || name == "." || name == ".." || name.back() == '.' || name.back() == ' ')
    return false;
  for (char c : name)
    if (c == '\\' || c == '/' || IsRefusedNameCharacter(c)) return false;
  return true;
}

}  // namespace platform
