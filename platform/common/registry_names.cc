// Root names and multi-string bytes of the registry.
#include "platform/registry.h"
#include "platform/text.h"

namespace platform {

HKEY RootFromName(const std::string& name) {
  struct Root {
    const char* shortName;
    const char* longName;
    HKEY key;
  };
  static const Root kRoots[] = {
      {"HKLM", "HKEY_LOCAL_MACHINE", HKEY_LOCAL_MACHINE},
      {"HKCU", "HKEY_CURRENT_USER", HKEY_CURRENT_USER},
      {"HKCR", "HKEY_CLASSES_ROOT", HKEY_CLASSES_ROOT},
      {"HKU", "HKEY_USERS", HKEY_USERS},
  };
  for (const Root& r : kRoots) {
    if (EqualsNoCase(name, r.shortName) || EqualsNoCase(name, r.longName)) return r.key;
  }
  // Zero marks an unknown name. The whole name must match, so a root followed by a subkey ends
  // here too.
  return 0;
}

std::string RootName(HKEY root) {
  switch (root) {
    case HKEY_LOCAL_MACHINE:
      return "HKEY_LOCAL_MACHINE";
    case HKEY_CURRENT_USER:
      return "HKEY_CURRENT_USER";
    case HKEY_CLASSES_ROOT:
      return "HKEY_CLASSES_ROOT";
    case HKEY_USERS:
      return "HKEY_USERS";
    default:
      return std::string();
  }
}

// Each string brings its own two-byte NUL and one more ends the list: "a" alone becomes 61 00 00
// 00 00 00, and an empty list just 00 00.
std::vector<uint8_t> MakeMultiString(const std::vector<std::string>& strings) {
  std::vector<uint8_t> out;
  for (const std::string& s : strings) {
    std::vector<uint8_t> bytes = ToUtf16LeBytes(s, true);
    out.insert(out.end(), bytes.begin(), bytes.end());
  }
  out.push_back(0);
  out.push_back(0);
  return out;
}

// Stops at the first empty string, so the units a, NUL, NUL, b give only "a". An odd byte at the
// end is ignored, and a last string without its NUL is still returned.
std::vector<std::string> SplitMultiString(const uint8_t* data, size_t size) {
  std::vector<std::string> strings;
  std::u16string current;
  for (size_t i = 0; i + 1 < size; i += 2) {
    char16_t c = static_cast<char16_t>(data[i] | (data[i + 1] << 8));
    if (c != 0) {
      current += c;
      continue;
    }
    if (current.empty()) break;  // the empty string that ends the list
    strings.push_back(Utf16ToUtf8(current));
    current.clear();
  }
  if (!current.empty()) strings.push_back(Utf16ToUtf8(current));
  return strings;
}

// Here each NUL closes a string, even an empty one, and the list's own end shows up as one extra
// empty string that is dropped afterwards. The units a, NUL, NUL, b, NUL, NUL give "a", "", "b".
std::vector<std::string> SplitMultiStringKeepingEmpty(const uint8_t* data, size_t size) {
  std::vector<std::string> strings;
  std::u16string current;
  // True while units have been read since the last NUL; it tells an unterminated last string from
  // a finished list.
  bool open = false;
  for (size_t i = 0; i + 1 < size; i += 2) {
    const char16_t c = static_cast<char16_t>(data[i] | (data[i + 1] << 8));
    if (c == 0) {
      strings.push_back(Utf16ToUtf8(current));
      current.clear();
      open = false;
    } else {
      current += c;
      open = true;
    }
  }
  if (open) {
    strings.push_back(Utf16ToUtf8(current));  // a last string without its NUL
  } else if (!strings.empty() && strings.back().empty()) {
    strings.pop_back();  // the NUL that ends the list
  }
  return strings;
}

}  // namespace platform
