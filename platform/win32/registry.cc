// The registry functions over Windows' own registry. Our root numbers are the low 32 bits of
// Windows' predefined keys, which are sign-extended on 64-bit Windows: they are mapped here.
#include "platform/registry.h"

#include <vector>

#include "platform/win32/test_root.h"
#include "platform/win32/wide.h"
#include "platform/win32/win32_api.h"

namespace platform {

namespace {

using win32::Narrow;
using win32::Wide;

bool IsRoot(HKEY key) { return key >= HKEY_CLASSES_ROOT && key <= HKEY_USERS; }

// Under a test root the predefined keys are the test key's.
win32api::Handle Key(HKEY key) {
  if (IsRoot(key)) {
    const uint32_t index = static_cast<uint32_t>(key - HKEY_CLASSES_ROOT);
    if (const win32::TestRoot* root = win32::ActiveTestRoot()) return root->roots[index];
    return win32api::RootKey(index);
  }
  return reinterpret_cast<win32api::Handle>(key);
}

// The counterpart of Key for opened keys: the handle's value is kept whole, so that Key can turn
// it back.
HKEY Ours(win32api::Handle key) { return reinterpret_cast<HKEY>(key); }

// The read-only keys of a test root, as the machine image has them: named in upper case from
// the root, every key opened under the root is known by its name.
std::string Upper(std::string text) {
  for (char& c : text)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return text;
}

std::string FullName(const win32::TestRoot& root, HKEY parent, const std::string& subKey) {
  std::string name;
  if (IsRoot(parent)) {
    name = RootName(parent);
  } else {
    const auto it = root.openKeys.find(Key(parent));
    if (it == root.openKeys.end()) return "";
    name = it->second;
  }
  std::string rest = Upper(subKey);
  while (!rest.empty() && rest.back() == '\\') rest.pop_back();
  while (!rest.empty() && rest.front() == '\\') rest.erase(0, 1);
  return rest.empty() ? name : name + "\\" + rest;
}

bool Below(const std::string& name, const std::string& key) {
  return name.compare(0, key.size(), key) == 0 &&
         (name.size() == key.size() || name[key.size()] == '\\');
}

// Whether a write at the key named (or, with tree, at any key below it) meets a read-only key.
bool WriteDenied(HKEY parent, const std::string& subKey, bool tree = false) {
  const win32::TestRoot* root = win32::ActiveTestRoot();
  if (!root || root->readOnlyKeys.empty()) return false;
  const std::string name = FullName(*root, parent, subKey);
  for (const auto& key : root->readOnlyKeys)
    if (Below(name, key.first) || (tree && Below(key.first, name))) return true;
  return false;
}

constexpr DWORD kWriteAccess = KEY_SET_VALUE | KEY_CREATE_SUB_KEY | 0x00010000 /* DELETE */;

void Remember(HKEY parent, const std::string& subKey, win32api::Handle key) {
  if (win32::TestRoot* root = win32::ActiveTestRoot())
    root->openKeys[key] = FullName(*root, parent, subKey);
}

}  // namespace

LONG RegCreateKeyEx(HKEY root, const std::string& subKey, DWORD options, DWORD access,
                    HKEY& result, DWORD* disposition) {
  if (WriteDenied(root, subKey)) return ERROR_ACCESS_DENIED;
  win32api::Handle key = nullptr;
  LONG status = win32api::KeyCreate(Key(root), Wide(subKey), options, access, key, disposition);
  if (status == ERROR_SUCCESS) {
    result = Ours(key);
    Remember(root, subKey, key);
  }
  return status;
}

LONG RegOpenKeyEx(HKEY root, const std::string& subKey, DWORD access, HKEY& result) {
  if ((access & kWriteAccess) && WriteDenied(root, subKey)) return ERROR_ACCESS_DENIED;
  win32api::Handle key = nullptr;
  LONG status = win32api::KeyOpen(Key(root), Wide(subKey), access, key);
  if (status == ERROR_SUCCESS) {
    result = Ours(key);
    Remember(root, subKey, key);
  }
  return status;
}

LONG RegCloseKey(HKEY key) {
  if (win32::TestRoot* root = win32::ActiveTestRoot()) {
    if (IsRoot(key)) return ERROR_SUCCESS;  // the test root's own keys stay open
    root->openKeys.erase(Key(key));
  }
  return win32api::KeyClose(Key(key));
}

LONG RegSetValueEx(HKEY key, const std::string& name, DWORD type, const void* data, DWORD size) {
  if (WriteDenied(key, "")) return ERROR_ACCESS_DENIED;
  return win32api::ValueSet(Key(key), Wide(name), type, data, size);
}

LONG RegQueryValueEx(HKEY key, const std::string& name, DWORD* type, void* data, DWORD* size) {
  return win32api::ValueQuery(Key(key), Wide(name), type, data, size);
}

// Either count may be null when the caller does not want it.
LONG RegQueryInfoKey(HKEY key, DWORD* subKeys, DWORD* values) {
  return win32api::KeyInfo(Key(key), subKeys, values);
}

LONG RegEnumValue(HKEY key, DWORD index, std::string& name, DWORD& nameChars, DWORD* type,
                  void* data, DWORD* size) {
  // nameChars leaves out the terminating zero, hence one more place: 64 gives a buffer of 65.
  std::vector<wchar_t> buffer(nameChars + 1, L'\0');
  uint32_t chars = nameChars;
  LONG status = win32api::ValueEnum(Key(key), index, buffer.data(), chars, type, data, size);
  if (status == ERROR_SUCCESS) name = Narrow(std::wstring(buffer.data(), chars));
  // Written back on failure too, so a caller has to set nameChars again before each call.
  nameChars = chars;
  return status;
}

LONG RegEnumKey(HKEY key, DWORD index, std::string& name) {
  std::wstring wide;
  LONG status = win32api::KeyEnum(Key(key), index, wide);
  if (status == ERROR_SUCCESS) name = Narrow(wide);
  return status;
}

LONG RegDeleteValue(HKEY key, const std::string& name) {
  if (WriteDenied(key, "")) return ERROR_ACCESS_DENIED;
  return win32api::ValueDelete(Key(key), Wide(name));
}

LONG RegDeleteTree(HKEY root, const std::string& subKey) {
  if (WriteDenied(root, subKey, true)) return ERROR_ACCESS_DENIED;
  return win32api::KeyDeleteTree(Key(root), Wide(subKey));
}

// Read-only keys belong to the machine image's registry and to a test root; grouped writes to
// the machine image's alone.
LONG RegSetReadOnly(HKEY root, const std::string& subKey, bool readOnly) {
  win32::TestRoot* testRoot = win32::ActiveTestRoot();
  if (!testRoot) return ERROR_NOT_SUPPORTED;
  const std::string name = FullName(*testRoot, root, subKey);
  if (name.empty()) return ERROR_INVALID_HANDLE;
  if (readOnly)
    testRoot->readOnlyKeys[name] = true;
  else
    testRoot->readOnlyKeys.erase(name);
  return ERROR_SUCCESS;
}
LONG RegBeginTransaction() { return ERROR_NOT_SUPPORTED; }
LONG RegCommitTransaction() { return ERROR_NOT_SUPPORTED; }
void RegRollbackTransaction() {}
// Each call reads the live registry, as Windows' own tools do.
LONG RegBeginReadSnapshot() { return ERROR_SUCCESS; }
void RegEndReadSnapshot() {}

}  // namespace platform
