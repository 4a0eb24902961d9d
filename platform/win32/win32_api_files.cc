// Files, folders and paths over <windows.h> (see win32_api.h for why this file stands apart).
#include <windows.h>
#include <aclapi.h>

#include "platform/win32/win32_api.h"

namespace win32api {

uint32_t LastError() { return ::GetLastError(); }
void SetLastErrorCode(uint32_t code) { ::SetLastError(code); }

// Asks for the US English text, whatever the user's language. The system's text is returned as it
// comes, with any line break at its end.
std::wstring SystemMessage(uint32_t code) {
  wchar_t* text = nullptr;
  // With ALLOCATE_BUFFER the buffer argument is really the address of a pointer, hence the cast,
  // and the text must go back through LocalFree. IGNORE_INSERTS is needed because no arguments are
  // passed for placeholders such as %1.
  DWORD n = ::FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM |
                                 FORMAT_MESSAGE_IGNORE_INSERTS,
                             nullptr, code, MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US),
                             reinterpret_cast<wchar_t*>(&text), 0, nullptr);
  std::wstring message = n && text ? std::wstring(text, n) : std::wstring();
  if (text) ::LocalFree(text);
  return message;
}

// On failure this is INVALID_FILE_ATTRIBUTES, all bits set, so a caller must test for that before
// looking at single bits.
uint32_t FileAttributes(const std::wstring& path) { return ::GetFileAttributesW(path.c_str()); }
bool SetFileAttributesTo(const std::wstring& path, uint32_t attributes) {
  return ::SetFileAttributesW(path.c_str(), attributes) != 0;
}
bool MakeFolder(const std::wstring& path) { return ::CreateDirectoryW(path.c_str(), nullptr) != 0; }
// Removes only an empty folder.
bool RemoveFolder(const std::wstring& path) { return ::RemoveDirectoryW(path.c_str()) != 0; }
bool RemoveFile(const std::wstring& path) { return ::DeleteFileW(path.c_str()) != 0; }
// Fails when the target already exists; replacing takes MoveFileWithFlags with the matching flag.
bool MoveFileTo(const std::wstring& from, const std::wstring& to) {
  return ::MoveFileW(from.c_str(), to.c_str()) != 0;
}
bool MoveFileWithFlags(const std::wstring& from, const std::wstring& to, uint32_t flags) {
  // MoveFileExW takes a null target, not an empty text, as the order to delete.
  return ::MoveFileExW(from.c_str(), to.empty() ? nullptr : to.c_str(), flags) != 0;
}

// Appends to entries without clearing them. The pattern is FindFirstFileW's, so a search for * in
// a folder also brings the entries "." and "..". No match at all is a failure, with the system's
// error.
bool ListEntries(const std::wstring& pattern, std::vector<FolderEntry>& entries) {
  WIN32_FIND_DATAW data;
  HANDLE find = ::FindFirstFileW(pattern.c_str(), &data);
  if (find == INVALID_HANDLE_VALUE) return false;
  do {
    // The size comes in two halves: high 1 and low 5 give 4294967301 bytes.
    entries.push_back({data.cFileName, data.dwFileAttributes,
                       (uint64_t(data.nFileSizeHigh) << 32) | data.nFileSizeLow});
  } while (::FindNextFileW(find, &data));
  // FindNextFileW returns false both at the end and on an error; only the code tells them apart,
  // and it is taken before FindClose can change it. Entries read before an error stay in the
  // vector.
  DWORD error = ::GetLastError();
  ::FindClose(find);
  if (error != ERROR_NO_MORE_FILES) {
    ::SetLastError(error);
    return false;
  }
  return true;
}

Handle OpenFileHandle(const std::wstring& path, uint32_t access, uint32_t share,
                      uint32_t disposition, bool appendOnly, bool ownerOnly) {
  // Replaces the access asked for. Without the general right to write data, the system puts each
  // write at the end of the file; SYNCHRONIZE is needed for synchronous use of the handle.
  if (appendOnly) access = FILE_APPEND_DATA | SYNCHRONIZE;
  // Added after the line above, so that both options work together. RestrictToOwner needs
  // WRITE_DAC on the handle.
  if (ownerOnly) access |= WRITE_DAC | READ_CONTROL;
  HANDLE h = ::CreateFileW(path.c_str(), access, share, nullptr, disposition,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
  return h == INVALID_HANDLE_VALUE ? InvalidHandle() : h;
}

bool CloseAnyHandle(Handle handle) { return ::CloseHandle(handle) != 0; }

// At the end of a file this succeeds with read at 0, so callers detect the end by the count and
// not by the result.
bool ReadFrom(Handle file, void* buffer, uint32_t size, uint32_t& read) {
  DWORD got = 0;
  bool ok = ::ReadFile(file, buffer, size, &got, nullptr) != 0;
  read = got;
  return ok;
}

// The pointer is moved and put back in separate calls, so another thread using the same handle in
// between would read or write at the wrong place.
bool ReadFromAt(Handle file, uint64_t offset, void* buffer, uint32_t size, uint32_t& read) {
  // Reading at an offset moves the file pointer: put it back where it was.
  LARGE_INTEGER zero{}, here{};
  if (!::SetFilePointerEx(file, zero, &here, FILE_CURRENT)) return false;
  OVERLAPPED at{};
  // The offset is split into halves: 0x100000010 becomes Offset 0x10 and OffsetHigh 1.
  at.Offset = static_cast<DWORD>(offset);
  at.OffsetHigh = static_cast<DWORD>(offset >> 32);
  DWORD got = 0;
  bool ok = ::ReadFile(file, buffer, size, &got, &at) != 0;
  DWORD error = ::GetLastError();
  ::SetFilePointerEx(file, here, nullptr, FILE_BEGIN);
  // A read that starts at or past the end fails when an OVERLAPPED is given. It is turned into
  // success with 0 bytes, so that the end looks the same as in ReadFrom.
  if (!ok && error == ERROR_HANDLE_EOF) {
    read = 0;
    return true;
  }
  ::SetLastError(error);
  read = got;
  return ok;
}

bool WriteTo(Handle file, const void* data, uint32_t size) {
  DWORD written = 0;
  if (!::WriteFile(file, data, size, &written, nullptr)) return false;
  // A short write counts as a failure, although the bytes that did fit are already in the file.
  if (written != size) {
    ::SetLastError(ERROR_DISK_FULL);
    return false;
  }
  return true;
}

// An offset past the end is accepted; the file grows only when something is written there.
bool SeekTo(Handle file, uint64_t offset) {
  LARGE_INTEGER at;
  at.QuadPart = static_cast<LONGLONG>(offset);
  return ::SetFilePointerEx(file, at, nullptr, FILE_BEGIN) != 0;
}

bool CutAt(Handle file, uint64_t offset) { return SeekTo(file, offset) && ::SetEndOfFile(file) != 0; }

bool SeekToEnd(Handle file) {
  LARGE_INTEGER zero{};
  return ::SetFilePointerEx(file, zero, nullptr, FILE_END) != 0;
}

// Moving by zero from the current place changes nothing and yields the position.
bool FilePosition(Handle file, uint64_t& offset) {
  LARGE_INTEGER zero{}, here{};
  if (!::SetFilePointerEx(file, zero, &here, FILE_CURRENT)) return false;
  offset = static_cast<uint64_t>(here.QuadPart);
  return true;
}

bool FileSize(Handle file, uint64_t& size) {
  LARGE_INTEGER n{};
  if (!::GetFileSizeEx(file, &n)) return false;
  size = static_cast<uint64_t>(n.QuadPart);
  return true;
}

bool SetFileLength(Handle file, uint64_t offset) {
  LARGE_INTEGER zero{}, here{}, at{};
  if (!::SetFilePointerEx(file, zero, &here, FILE_CURRENT)) return false;
  at.QuadPart = static_cast<LONGLONG>(offset);
  const bool set = ::SetFilePointerEx(file, at, nullptr, FILE_BEGIN) && ::SetEndOfFile(file);
  const DWORD error = ::GetLastError();
  ::SetFilePointerEx(file, here, nullptr, FILE_BEGIN);
  ::SetLastError(error);
  return set;
}

bool FlushFile(Handle file) { return ::FlushFileBuffers(file) != 0; }

bool IsFolderHandle(Handle file) {
  BY_HANDLE_FILE_INFORMATION info;
  return ::GetFileInformationByHandle(file, &info) &&
         (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY);
}

// A handle whose type can't be found out counts as not on a disk.
bool IsDiskFile(Handle file) { return ::GetFileType(file) == FILE_TYPE_DISK; }

bool FileIdentity(Handle file, uint64_t& volume, uint64_t& index) {
  BY_HANDLE_FILE_INFORMATION info;
  if (!::GetFileInformationByHandle(file, &info)) return false;
  // The index is unique only within its volume, so two files are the same only if both numbers
  // agree.
  volume = info.dwVolumeSerialNumber;
  index = (uint64_t(info.nFileIndexHigh) << 32) | info.nFileIndexLow;
  return true;
}

bool MapFileView(Handle file, uint64_t offset, size_t length, void*& base, const uint8_t*& data) {
  SYSTEM_INFO system;
  ::GetSystemInfo(&system);
  // A view may start only at a multiple of the allocation granularity, so the start is rounded
  // down. With 65536, offset 70000 gives start 65536; the view is 4464 bytes longer than asked and
  // data points 4464 bytes into it.
  uint64_t start = offset - offset % system.dwAllocationGranularity;
  // Sizes of 0 take the file's present length. A file of length 0 can't be mapped and ends in the
  // failure below.
  HANDLE mapping = ::CreateFileMappingW(file, nullptr, PAGE_READONLY, 0, 0, nullptr);
  if (!mapping) return false;
  // The view keeps the mapping alive.
  void* view = ::MapViewOfFile(mapping, FILE_MAP_READ, static_cast<DWORD>(start >> 32),
                               static_cast<DWORD>(start), static_cast<SIZE_T>(offset - start + length));
  DWORD error = ::GetLastError();
  ::CloseHandle(mapping);
  if (!view) {
    ::SetLastError(error);
    return false;
  }
  // base and data differ unless the offset was aligned; UnmapView has to get base.
  base = view;
  data = static_cast<const uint8_t*>(view) + (offset - start);
  return true;
}

void UnmapView(void* base) { ::UnmapViewOfFile(base); }

bool RestrictToOwner(Handle file) {
  // A protected DACL with one entry: the owner may do everything, nobody else anything.
  HANDLE token = nullptr;
  if (!::OpenProcessToken(::GetCurrentProcess(), TOKEN_QUERY, &token)) return false;
  DWORD size = 0;
  ::GetTokenInformation(token, TokenUser, nullptr, 0, &size);
  std::vector<uint8_t> buffer(size ? size : 1);
  bool ok = ::GetTokenInformation(token, TokenUser, buffer.data(), size, &size) != 0;
  ::CloseHandle(token);
  if (!ok) return false;
  // The SID lies inside buffer, which must therefore live until the access list has been built.
  PSID user = reinterpret_cast<TOKEN_USER*>(buffer.data())->User.Sid;
  EXPLICIT_ACCESSW access{};
  access.grfAccessPermissions = GENERIC_ALL;
  access.grfAccessMode = SET_ACCESS;
  access.grfInheritance = NO_INHERITANCE;
  access.Trustee.TrusteeForm = TRUSTEE_IS_SID;
  access.Trustee.TrusteeType = TRUSTEE_IS_USER;
  // With TRUSTEE_IS_SID this field holds a pointer to the SID in spite of its type.
  access.Trustee.ptstrName = reinterpret_cast<LPWSTR>(user);
  PACL acl = nullptr;
  DWORD result = ::SetEntriesInAclW(1, &access, nullptr, &acl);
  // The security functions return their error instead of setting it, so it is passed on as the
  // last error, like that of the other calls here.
  if (result != ERROR_SUCCESS) {
    ::SetLastError(result);
    return false;
  }
  // PROTECTED keeps entries of the parent folder from being inherited; without it others could
  // still get access through them.
  result = ::SetSecurityInfo(file, SE_FILE_OBJECT,
                             DACL_SECURITY_INFORMATION | PROTECTED_DACL_SECURITY_INFORMATION,
                             nullptr, nullptr, acl, nullptr);
  ::LocalFree(acl);
  if (result != ERROR_SUCCESS) {
    ::SetLastError(result);
    return false;
  }
  return true;
}

bool FullPathName(const std::wstring& path, std::wstring& full) {
  // With no buffer the call returns the length including the closing null: 5 for C:\a. The second
  // call returns 4, without it, so a result not below the buffer's size means that the path no
  // longer fitted.
  DWORD n = ::GetFullPathNameW(path.c_str(), 0, nullptr, nullptr);
  if (n == 0) return false;
  std::wstring buffer(n, L'\0');
  n = ::GetFullPathNameW(path.c_str(), n, buffer.data(), nullptr);
  if (n == 0 || n >= buffer.size()) return false;
  buffer.resize(n);
  full = buffer;
  return true;
}

namespace {

template <typename Call>
bool PathNameOf(const std::wstring& path, std::wstring& result, Call call) {
  DWORD n = call(path.c_str(), nullptr, 0);
  if (n == 0) return false;
  std::wstring buffer(n, L'\0');
  n = call(path.c_str(), buffer.data(), n);
  if (n == 0 || n >= buffer.size()) return false;
  buffer.resize(n);
  result = buffer;
  return true;
}

}  // namespace

bool LongPathName(const std::wstring& path, std::wstring& result) {
  return PathNameOf(path, result, ::GetLongPathNameW);
}

bool ShortPathName(const std::wstring& path, std::wstring& result) {
  return PathNameOf(path, result, ::GetShortPathNameW);
}

std::wstring CurrentFolder() {
  DWORD n = ::GetCurrentDirectoryW(0, nullptr);
  std::wstring buffer(n, L'\0');
  n = ::GetCurrentDirectoryW(n, buffer.data());
  // Cuts off the closing null that the first call had counted.
  buffer.resize(n);
  return buffer;
}

bool SetCurrentFolder(const std::wstring& path) {
  return ::SetCurrentDirectoryW(path.c_str()) != 0;
}

std::wstring CommandLine() { return ::GetCommandLineW(); }

bool ModuleFileName(std::wstring& path) {
  std::wstring buffer(32768, L'\0');
  DWORD n = ::GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
  // A cut-off path fills the whole buffer, so a length equal to its size is refused.
  if (n == 0 || n >= buffer.size()) return false;
  buffer.resize(n);
  path = buffer;
  return true;
}

bool TempFolder(std::wstring& path) {
  // A too small buffer gets the length needed, terminator included; TMP may change between.
  std::wstring buffer(MAX_PATH + 1, L'\0');
  for (;;) {
    const DWORD n = ::GetTempPathW(static_cast<DWORD>(buffer.size()), buffer.data());
    if (n == 0) return false;
    if (n < buffer.size()) {
      buffer.resize(n);
      path = buffer;
      return true;
    }
    buffer.assign(n, L'\0');
  }
}

bool TempFileName(const std::wstring& folder, const std::wstring& prefix, std::wstring& path) {
  // The call has no long form: its name is at most MAX_PATH, the folder's plus "\PPPXXXX.tmp".
  if (folder.size() > MAX_PATH - 14) {
    ::SetLastError(ERROR_FILENAME_EXCED_RANGE);
    return false;
  }
  wchar_t buffer[MAX_PATH] = {};
  if (!::GetTempFileNameW(folder.c_str(), prefix.c_str(), 0, buffer)) return false;
  path = buffer;
  return true;
}

}  // namespace win32api
