/*
 * Turns an object name into a file name byte by byte; an overlong result is cut and ends in a hash
 * of the whole name.
 */
#include "platform/posix/object_names.h"

#include <cstdint>

#include <fmt/format.h>

namespace platform::posix {

namespace {

bool KeptAsIs(unsigned char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' ||
         c == '-' || c == '{' || c == '}';
}

uint64_t Fnv1a(const std::string& text) {
  uint64_t hash = 14695981039346656037ull;
  for (unsigned char c : text) {
    hash ^= c;
    hash *= 1099511628211ull;
  }
  return hash;
}

// Well below NAME_MAX (255), with room for a suffix.
constexpr size_t kLongestFileName = 200;

}  // namespace

std::string ObjectFileName(const std::string& name) {
  std::string out;
  out.reserve(name.size());
  for (unsigned char c : name) {
    if (KeptAsIs(c))
      out += static_cast<char>(c);
    else
      out += fmt::format("%{:02X}", c);
  }
  if (out.size() > kLongestFileName) {
    // "~" and 16 hex digits are 17 bytes, so 183 + 17 gives exactly 200. A "~" in a name is
    // escaped, so the two forms cannot collide.
    out.resize(kLongestFileName - 17);
    out += fmt::format("~{:016x}", Fnv1a(name));
  }
  return out;
}

}  // namespace platform::posix
