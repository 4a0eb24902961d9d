// The registry functions over Windows' own registry. Our root numbers are the low 32 bits of
// Windows' predefined keys, which are sign-extended on 64-bit Windows: they are mapped here.
#include "platform/registry.h"

#include <vector>

#include "platform/win32/wide.h"
#include "platform/win32/win32_api.h"

namespace platform {

namespace {

using win32::Narrow;
using win32::Wide;

// Hands registry calls to win32api with wide names and returns its status codes directly instead
// of setting the last error. Key sorts the incoming numbers: the range from HKEY_CLASSES_ROOT to
// HKEY_USERS becomes an index for RootKey, so HKEY_USERS gives 3, and anything else is cast back
// to the handle that a create or open call gave out. A key opened here stays open until
// RegCloseKey.
win32api::Handle Key(HKEY key) {
  if (key >= HKEY_CLASSES_ROOT && key <= HKEY_USERS)
    return win32api::RootKey(static_cast<uint32_t>(key - HKEY_CLASSES_ROOT));
  return reinterpret_cast<win32api::Handle>(key);
}

// The counterpart of Key for opened keys: the handle's value is kept whole, so that Key can turn
// it back.
HKEY Ours(win32api::Handle key) { return reinterpret_cast<HKEY>(key); }

}  // namespace

LONG RegCreateKeyEx(HKEY root, const std::string& subKey, DWORD options, DWORD access,
                    HKEY& result, DWORD* disposition) {
  win32api::Handle key = nullptr;
  LONG status = win32api::KeyCreate(Key(root), Wide(subKey), options, access, key, disposition);
  // On failure the caller's key is left untouched, so it must not be taken for an open one.
  if (status == ERROR_SUCCESS) result = Ours(key);
  return status;
}

LONG RegOpenKeyEx(HKEY root, const std::string& subKey, DWORD access, HKEY& result) {
  win32api::Handle key = nullptr;
  LONG status = win32api::KeyOpen(Key(root), Wide(subKey), access, key);
  if (status == ERROR_SUCCESS) result = Ours(key);
  return status;
}

LONG RegCloseKey(HKEY key) { return win32api::KeyClose(Key(key)); }

LONG RegSetValueEx(HKEY key, const std::string& name, DWORD type, const void* data, DWORD size) {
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
  return win32api::ValueDelete(Key(key), Wide(name));
}

LONG RegDeleteTree(HKEY root, const std::string& subKey) {
  return win32api::KeyDeleteTree(Key(root), Wide(subKey));
}

// Read-only keys and grouped writes belong to the machine image's registry.
LONG RegSetReadOnly(HKEY, const std::string&, bool) { return ERROR_NOT_SUPPORTED; }
// Refused at the start, so that no caller believes its writes are being held back; a rollback then
// has nothing to undo.
LONG RegBeginTransaction() { return ERROR_NOT_SUPPORTED; }
LONG RegCommitTransaction() { return ERROR_NOT_SUPPORTED; }
void RegRollbackTransaction() {}
// Each call reads the live registry, as Windows' own tools do.
LONG RegBeginReadSnapshot() { return ERROR_SUCCESS; }
// The begin call took nothing, so there is nothing to release.
void RegEndReadSnapshot() {}

}  // namespace platform
