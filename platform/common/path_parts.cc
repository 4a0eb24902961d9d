/*
 * Splits a path at the last occurrence of the separator the caller names.
 */
#include "platform/path_parts.h"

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

}  // namespace platform
