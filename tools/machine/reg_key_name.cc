/*
 * Splits a key name at its first backslash into a root and a path below it, and rebuilds the
 * display form with the name that platform::RootName gives the root.
 */
#include "tools/machine/reg_key_name.h"

#include <fmt/format.h>

bool ParseRegKeyName(const std::string& text, RegKeyName& key, std::string& error) {
  if (text.rfind("\\\\", 0) == 0) {
    error = fmt::format("{}: this registry has no remote computers", text);
    return false;
  }
  std::string rootName = text.substr(0, text.find('\\'));
  key.root = platform::RootFromName(rootName);
  if (!key.root) {
    error = fmt::format(
        "Invalid key name: {} (it starts with HKLM, HKCU, HKCR, HKU or their long names)", text);
    return false;
  }
  // For a bare root such as "HKCU" there is no backslash to skip, and subKey is empty.
  key.subKey = rootName.size() < text.size() ? text.substr(rootName.size() + 1) : std::string();
  while (!key.subKey.empty() && key.subKey.back() == '\\') key.subKey.pop_back();
  key.display = platform::RootName(key.root);
  if (!key.subKey.empty()) key.display += "\\" + key.subKey;
  return true;
}

RegKeyName SubkeyName(const RegKeyName& key, const std::string& name) {
  RegKeyName sub = key;
  // Directly below a root the path must not start with a backslash.
  sub.subKey = key.subKey.empty() ? name : key.subKey + "\\" + name;
  sub.display = key.display + "\\" + name;
  return sub;
}
