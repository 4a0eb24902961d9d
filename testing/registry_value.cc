/*
 * Asks for a value twice, first for its type and size and then for its bytes, and reports failure
 * in the returned result code. The overload that takes a root opens the key, then hands its handle
 * to the other one.
 */
#include "testing/registry_value.h"

namespace testing_support {

StoredValue ReadRegistryValue(platform::HKEY key, const std::string& name) {
  StoredValue value;
  platform::DWORD size = 0;
  value.result = platform::RegQueryValueEx(key, name, &value.type, nullptr, &size);
  if (value.result != platform::ERROR_SUCCESS) return value;
  value.data.resize(size);
  value.result = platform::RegQueryValueEx(key, name, &value.type, value.data.data(), &size);
  // The second read updates size, so data ends up holding just the bytes it reported.
  value.data.resize(size);
  return value;
}

StoredValue ReadRegistryValue(platform::HKEY root, const std::string& key, const std::string& name) {
  platform::RegKey handle;
  StoredValue value;
  value.result = platform::RegOpenKeyEx(root, key, platform::KEY_READ, handle.Receive());
  if (value.result != platform::ERROR_SUCCESS) return value;
  return ReadRegistryValue(handle.Get(), name);
}

}  // namespace testing_support
