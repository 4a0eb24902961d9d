#pragma once
// The registry of the image: one SQLite database (WAL). Keys are case-insensitive and
// case-preserving; values keep Windows' type number and raw bytes (strings as UTF-16LE with
// their NULs) and are listed in creation order. Every write is its own transaction.
// Results are Windows error codes (ERROR_SUCCESS on success), as the Reg* functions give them.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/errors.h"

namespace platform {

using HKEY = uintptr_t;
constexpr HKEY HKEY_CLASSES_ROOT = 0x80000000u;
constexpr HKEY HKEY_CURRENT_USER = 0x80000001u;
constexpr HKEY HKEY_LOCAL_MACHINE = 0x80000002u;
constexpr HKEY HKEY_USERS = 0x80000003u;

constexpr DWORD REG_NONE = 0;
constexpr DWORD REG_SZ = 1;
constexpr DWORD REG_EXPAND_SZ = 2;
constexpr DWORD REG_BINARY = 3;
constexpr DWORD REG_DWORD = 4;
constexpr DWORD REG_MULTI_SZ = 7;
constexpr DWORD REG_QWORD = 11;

constexpr DWORD REG_OPTION_NON_VOLATILE = 0;
constexpr DWORD REG_CREATED_NEW_KEY = 1;
constexpr DWORD REG_OPENED_EXISTING_KEY = 2;

constexpr DWORD KEY_QUERY_VALUE = 0x0001;
constexpr DWORD KEY_SET_VALUE = 0x0002;
constexpr DWORD KEY_CREATE_SUB_KEY = 0x0004;
constexpr DWORD KEY_ENUMERATE_SUB_KEYS = 0x0008;
constexpr DWORD KEY_NOTIFY = 0x0010;
constexpr DWORD KEY_READ = 0x20019;
constexpr DWORD KEY_WRITE = 0x20006;
constexpr DWORD KEY_ALL_ACCESS = 0xF003F;

LONG RegCreateKeyEx(HKEY root, const std::string& subKey, DWORD options, DWORD access,
                    HKEY& result, DWORD* disposition);
LONG RegOpenKeyEx(HKEY root, const std::string& subKey, DWORD access, HKEY& result);
LONG RegCloseKey(HKEY key);

// Writes the value (name "" is the default value). Needs KEY_SET_VALUE.
LONG RegSetValueEx(HKEY key, const std::string& name, DWORD type, const void* data, DWORD size);
// data may be null to ask for type and size; a buffer too small gives ERROR_MORE_DATA with
// size set to what is needed. ERROR_FILE_NOT_FOUND when the value is missing.
LONG RegQueryValueEx(HKEY key, const std::string& name, DWORD* type, void* data, DWORD* size);
// Number of values and of subkeys (either may be null).
LONG RegQueryInfoKey(HKEY key, DWORD* subKeys, DWORD* values);
// Value number index in creation order. nameChars is the room for the name in UTF-16 units,
// terminator included (in), the name's length (out); ERROR_MORE_DATA when too small;
// ERROR_NO_MORE_ITEMS past the last value.
LONG RegEnumValue(HKEY key, DWORD index, std::string& name, DWORD& nameChars, DWORD* type,
                  void* data, DWORD* size);
// Subkey number index, in name order; ERROR_NO_MORE_ITEMS past the last.
LONG RegEnumKey(HKEY key, DWORD index, std::string& name);
LONG RegDeleteValue(HKEY key, const std::string& name);
// Deletes a key with everything below it.
LONG RegDeleteTree(HKEY root, const std::string& subKey);

// Marks a key read-only (ours, for tests of the failure paths): opening it or creating it for
// any write access, and every write below it, fail with ERROR_ACCESS_DENIED.
LONG RegSetReadOnly(HKEY root, const std::string& subKey, bool readOnly);

// Groups the writes that follow into one transaction (ours, for reg import): after
// RegCommitTransaction all of them have landed, after RegRollbackTransaction none. Other
// processes wait for the commit; a write that fails inside leaves the transaction usable.
LONG RegBeginTransaction();
LONG RegCommitTransaction();
void RegRollbackTransaction();

// Lets the reads that follow, up to RegEndReadSnapshot, see one state of the registry (ours,
// for walks over many keys): one read transaction instead of one per call. Commits of other
// processes are seen by the next snapshot; a write of this process inside one ends it first,
// and the reads after the write see a fresh state. Pairs nest. Where the registry has no
// snapshots it does nothing.
LONG RegBeginReadSnapshot();
void RegEndReadSnapshot();

// "HKLM" / "HKEY_LOCAL_MACHINE" (any letter case) -> root; 0 when unknown.
HKEY RootFromName(const std::string& name);
std::string RootName(HKEY root);  // "HKEY_LOCAL_MACHINE"

// Multi-string helpers: UTF-16LE bytes with a NUL after each string and one more at the end.
std::vector<uint8_t> MakeMultiString(const std::vector<std::string>& strings);
std::vector<std::string> SplitMultiString(const uint8_t* data, size_t size);
// Every string, empty ones included, for values whose lists hold empty strings (a pending
// deletion's target): the value's final NUL closes the list, a last string may lack its NUL.
std::vector<std::string> SplitMultiStringKeepingEmpty(const uint8_t* data, size_t size);

// One read snapshot for the life of the object; a snapshot that cannot be had leaves every read
// taking its own, as without it.
class RegReadSnapshot {
 public:
  RegReadSnapshot() : m_bHeld(RegBeginReadSnapshot() == ERROR_SUCCESS) {}
  ~RegReadSnapshot() {
    if (m_bHeld) RegEndReadSnapshot();
  }
  RegReadSnapshot(const RegReadSnapshot&) = delete;
  RegReadSnapshot& operator=(const RegReadSnapshot&) = delete;

 private:
  bool m_bHeld;
};

// The one holder of an open key: it closes the key once, on every way out of its scope.
//   RegKey key;
//   if (RegOpenKeyEx(root, path, KEY_READ, key.Receive()) == ERROR_SUCCESS) use(key.Get());
class RegKey {
 public:
  RegKey() = default;
  explicit RegKey(HKEY key) : m_key(key) {}
  ~RegKey() { Close(); }
  RegKey(RegKey&& other) noexcept : m_key(other.Release()) {}
  RegKey& operator=(RegKey&& other) noexcept {
    if (this != &other) {
      Close();
      m_key = other.Release();
    }
    return *this;
  }
  RegKey(const RegKey&) = delete;
  RegKey& operator=(const RegKey&) = delete;

  HKEY Get() const { return m_key; }
  explicit operator bool() const { return m_key != 0; }
  // For the open and create calls to fill in; a key held before is closed first.
  HKEY& Receive() {
    Close();
    return m_key;
  }
  // Closes now, for a caller that wants the result; ERROR_SUCCESS when nothing was held.
  LONG Close() {
    if (m_key == 0) return ERROR_SUCCESS;
    const LONG result = RegCloseKey(m_key);
    m_key = 0;
    return result;
  }
  HKEY Release() {
    const HKEY key = m_key;
    m_key = 0;
    return key;
  }

 private:
  HKEY m_key = 0;
};

}  // namespace platform
