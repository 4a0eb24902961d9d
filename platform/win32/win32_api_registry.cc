// The registry over <windows.h> (see win32_api.h for why this file stands apart).
#include <windows.h>
#include <shlwapi.h>

#include "platform/win32/win32_api.h"

namespace win32api {

// Maps root numbers 0 to 3 to the predefined keys, which need no KeyClose. Any other number gives
// null, which the registry calls answer with an error status.
Handle RootKey(uint32_t root) {
  switch (root) {
    case 0: return HKEY_CLASSES_ROOT;
    case 1: return HKEY_CURRENT_USER;
    case 2: return HKEY_LOCAL_MACHINE;
    case 3: return HKEY_USERS;
  }
  return nullptr;
}

// Opens the key if it exists and creates it otherwise; disposition tells which. Both outputs are
// written only on success, and the caller must then pass result to KeyClose.
long KeyCreate(Handle parent, const std::wstring& subKey, uint32_t options, uint32_t access,
               Handle& result, uint32_t* disposition) {
  HKEY key = nullptr;
  DWORD how = 0;
  LONG status = ::RegCreateKeyExW(static_cast<HKEY>(parent), subKey.c_str(), 0, nullptr, options,
                                  access, nullptr, &key, &how);
  if (status == ERROR_SUCCESS) {
    result = key;
    if (disposition) *disposition = how;
  }
  return status;
}

long KeyOpen(Handle parent, const std::wstring& subKey, uint32_t access, Handle& result) {
  HKEY key = nullptr;
  LONG status = ::RegOpenKeyExW(static_cast<HKEY>(parent), subKey.c_str(), 0, access, &key);
  if (status == ERROR_SUCCESS) result = key;
  return status;
}

long KeyClose(Handle key) { return ::RegCloseKey(static_cast<HKEY>(key)); }

long ValueSet(Handle key, const std::wstring& name, uint32_t type, const void* data,
              uint32_t size) {
  // size counts bytes, not characters, and for text includes the terminating null: "ab" as REG_SZ
  // is 6.
  return ::RegSetValueExW(static_cast<HKEY>(key), name.c_str(), 0, type,
                          static_cast<const BYTE*>(data), size);
}

long ValueQuery(Handle key, const std::wstring& name, uint32_t* type, void* data,
                uint32_t* size) {
  // Pass data as null to ask for the size alone. size may be null only if data is too, as
  // RegQueryValueExW cannot fill a buffer of unknown length.
  DWORD t = 0, n = size ? *size : 0;
  LONG status = ::RegQueryValueExW(static_cast<HKEY>(key), name.c_str(), nullptr, &t,
                                   static_cast<BYTE*>(data), size ? &n : nullptr);
  // ERROR_MORE_DATA still delivers the type, so a caller can learn it before retrying with a
  // larger buffer.
  if (type && (status == ERROR_SUCCESS || status == ERROR_MORE_DATA)) *type = t;
  // After ERROR_MORE_DATA this is the size needed: offering 16 bytes for a 40-byte value gives 40.
  if (size) *size = n;
  return status;
}

long KeyInfo(Handle key, uint32_t* subKeys, uint32_t* values) {
  DWORD keys = 0, vals = 0;
  LONG status = ::RegQueryInfoKeyW(static_cast<HKEY>(key), nullptr, nullptr, nullptr, &keys,
                                   nullptr, nullptr, &vals, nullptr, nullptr, nullptr, nullptr);
  if (status == ERROR_SUCCESS) {
    if (subKeys) *subKeys = keys;
    if (values) *values = vals;
  }
  return status;
}

long ValueEnum(Handle key, uint32_t index, wchar_t* name, uint32_t& nameChars, uint32_t* type,
               void* data, uint32_t* size) {
  // nameChars goes in as the buffer's capacity, terminating null included, and on success comes
  // out as the length without it, so a loop must restore it before each call.
  DWORD chars = nameChars, t = 0, n = size ? *size : 0;
  LONG status = ::RegEnumValueW(static_cast<HKEY>(key), index, name, &chars, nullptr, &t,
                                static_cast<BYTE*>(data), size ? &n : nullptr);
  nameChars = chars;
  if (type) *type = t;
  if (size) *size = n;
  return status;
}

long KeyEnum(Handle key, uint32_t index, std::wstring& name) {
  // A key name has at most 255 characters, so 256 leaves room for the terminating null.
  wchar_t buffer[256];
  DWORD chars = 256;
  LONG status = ::RegEnumKeyExW(static_cast<HKEY>(key), index, buffer, &chars, nullptr, nullptr,
                                nullptr, nullptr);
  if (status == ERROR_SUCCESS) name.assign(buffer, chars);
  return status;
}

long ValueDelete(Handle key, const std::wstring& name) {
  return ::RegDeleteValueW(static_cast<HKEY>(key), name.c_str());
}

// SHDeleteKey, as XP has no RegDeleteTree.
long KeyDeleteTree(Handle parent, const std::wstring& subKey) {
  return static_cast<long>(::SHDeleteKeyW(static_cast<HKEY>(parent), subKey.c_str()));
}

}  // namespace win32api
