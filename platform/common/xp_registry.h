#pragma once
// What a fresh Windows XP SP2 registry holds in the places the programs read and write (internal
// to the platform implementations): a new machine image starts with it, and so does a Win32
// test root.
#include <string>
#include <vector>

#include "platform/registry.h"

namespace platform::common {

struct XpRegistryValue {
  HKEY root;
  const char* key;
  const char* name;  // nullptr: the key alone
  DWORD type;
  std::vector<std::string> strings;  // one for REG_SZ, the list for REG_MULTI_SZ
};
const std::vector<XpRegistryValue>& XpRegistryDefaults();

}  // namespace platform::common
