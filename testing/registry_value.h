#pragma once
// A registry value read back as it is stored, for tests that check what was written.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/registry.h"

namespace testing_support {

struct StoredValue {
  platform::LONG result = -1;  // of opening the key and reading the value
  platform::DWORD type = 0;
  std::vector<uint8_t> data;
  bool found() const { return result == platform::ERROR_SUCCESS; }
};

// The value name of key below root (its type and bytes), or why it could not be read.
StoredValue ReadRegistryValue(platform::HKEY root, const std::string& key, const std::string& name);
// The same from a key already open.
StoredValue ReadRegistryValue(platform::HKEY key, const std::string& name);

}  // namespace testing_support
