#include "platform/posix/registry_defaults.h"

#include <fmt/format.h>

#include <memory>
#include <vector>

#include "platform/common/xp_registry.h"
#include "platform/posix/registry_store.h"
#include "platform/registry.h"
#include "platform/text.h"

namespace platform::posix {

namespace {

DWORD EnsureKeyPath(RegistryStore& store, HKEY root, const std::string& path, KeyId& id) {
  // The root must be a predefined one, since RootKeyId gives 0 for other handles.
  id = RegistryStore::RootKeyId(root);
  size_t start = 0;
  while (start < path.size()) {
    size_t end = path.find('\\', start);
    if (end == std::string::npos) end = path.size();
    std::string part = path.substr(start, end - start);
    KeyId child = 0;
    DWORD e = store.FindChild(id, part, child);
    // Existing keys are reused, so entries can share a path: the first entry below
    // "SOFTWARE\Microsoft" adds the missing parts and later ones find them.
    if (e == ERROR_FILE_NOT_FOUND) e = store.AddChild(id, part, child);
    if (e) return e;
    id = child;
    start = end + 1;
  }
  return ERROR_SUCCESS;
}

DWORD WriteAll(RegistryStore& store) {
  for (const common::XpRegistryValue& v : common::XpRegistryDefaults()) {
    KeyId id = 0;
    if (DWORD e = EnsureKeyPath(store, v.root, v.key, id)) return e;
    if (!v.name) continue;
    std::vector<uint8_t> data =
        v.type == REG_MULTI_SZ ? MakeMultiString(v.strings) : ToUtf16LeBytes(v.strings.at(0), true);
    if (DWORD e = store.PutValue(id, v.name, v.type, data.data(), data.size())) return e;
  }
  return ERROR_SUCCESS;
}

}  // namespace

bool WriteRegistryDefaults(const std::string& machineRoot, std::string& error) {
  // One code carries the result of every step; if Open gives no store, its error goes straight to
  // the message below.
  DWORD code = ERROR_SUCCESS;
  std::unique_ptr<RegistryStore> store = RegistryStore::Open(machineRoot, code);
  if (store) {
    code = store->Begin();
    if (code == ERROR_SUCCESS) {
      code = WriteAll(*store);
      if (code == ERROR_SUCCESS) {
        code = store->Commit();
      } else {
        store->Rollback();
      }
    }
  }
  if (code == ERROR_SUCCESS) return true;
  error = fmt::format("cannot write the registry of the image to {}/registry.db (error {})",
                      machineRoot, code);
  return false;
}

}  // namespace platform::posix
