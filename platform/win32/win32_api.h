#pragma once
// The Win32 calls that platform/win32 makes, with plain types and names of their own. Only the
// win32_api_*.cc files include <windows.h>: its macros (ERROR_*, REG_*, CreateDirectory...) would
// clash with the names of the platform headers, which the other files here implement.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace win32api {

using Handle = void*;  // HANDLE, HKEY, HMODULE
inline Handle InvalidHandle() { return reinterpret_cast<Handle>(static_cast<intptr_t>(-1)); }

// Errors.
uint32_t LastError();
void SetLastErrorCode(uint32_t code);
std::wstring SystemMessage(uint32_t code);  // FormatMessageW from the system; empty when none

// Files and folders.
uint32_t FileAttributes(const std::wstring& path);
bool SetFileAttributesTo(const std::wstring& path, uint32_t attributes);
bool MakeFolder(const std::wstring& path);
bool RemoveFolder(const std::wstring& path);
bool RemoveFile(const std::wstring& path);
bool MoveFileTo(const std::wstring& from, const std::wstring& to);
// An empty target with the delay flag records a deletion.
bool MoveFileWithFlags(const std::wstring& from, const std::wstring& to, uint32_t flags);
struct FolderEntry {
  std::wstring name;
  uint32_t attributes = 0;
  uint64_t size = 0;
};
bool ListEntries(const std::wstring& pattern, std::vector<FolderEntry>& entries);

// Open files. disposition is CreateFile's: 1 CREATE_NEW ... 5 TRUNCATE_EXISTING.
// ownerOnly asks for the right to change the file's access list (RestrictToOwner).
Handle OpenFileHandle(const std::wstring& path, uint32_t access, uint32_t share,
                      uint32_t disposition, bool appendOnly, bool ownerOnly = false);
bool CloseAnyHandle(Handle handle);
bool ReadFrom(Handle file, void* buffer, uint32_t size, uint32_t& read);
bool ReadFromAt(Handle file, uint64_t offset, void* buffer, uint32_t size, uint32_t& read);
bool WriteTo(Handle file, const void* data, uint32_t size);
bool SeekTo(Handle file, uint64_t offset);
bool SeekToEnd(Handle file);
// The file ends at offset (the pointer left there).
bool CutAt(Handle file, uint64_t offset);
bool FilePosition(Handle file, uint64_t& offset);
bool FileSize(Handle file, uint64_t& size);
// Sets the end of the file at offset, leaving the position where it was.
bool SetFileLength(Handle file, uint64_t offset);
bool FlushFile(Handle file);
bool IsFolderHandle(Handle file);
// Whether the handle is a file on a disk, not a device (NUL, CON, COM1) or a pipe.
bool IsDiskFile(Handle file);
// Volume serial number and file index: the identity of a file under any of its names.
bool FileIdentity(Handle file, uint64_t& volume, uint64_t& index);
// A read-only view; base is what UnmapView takes, data the first byte asked for.
bool MapFileView(Handle file, uint64_t offset, size_t length, void*& base, const uint8_t*& data);
void UnmapView(void* base);
// Grants the file to its owner alone (the key files).
bool RestrictToOwner(Handle file);

// Paths.
bool FullPathName(const std::wstring& path, std::wstring& full);
// GetLongPathNameW and GetShortPathNameW: the path must exist.
bool LongPathName(const std::wstring& path, std::wstring& result);
bool ShortPathName(const std::wstring& path, std::wstring& result);
std::wstring CurrentFolder();
bool SetCurrentFolder(const std::wstring& path);
bool ModuleFileName(std::wstring& path);
std::wstring CommandLine();
bool TempFolder(std::wstring& path);
bool TempFileName(const std::wstring& folder, const std::wstring& prefix, std::wstring& path);

// The registry. Keys are HKEYs; root is 0 to 3 for HKEY_CLASSES_ROOT ... HKEY_USERS.
Handle RootKey(uint32_t root);
long KeyCreate(Handle parent, const std::wstring& subKey, uint32_t options, uint32_t access,
               Handle& result, uint32_t* disposition);
long KeyOpen(Handle parent, const std::wstring& subKey, uint32_t access, Handle& result);
long KeyClose(Handle key);
long ValueSet(Handle key, const std::wstring& name, uint32_t type, const void* data,
              uint32_t size);
long ValueQuery(Handle key, const std::wstring& name, uint32_t* type, void* data,
                uint32_t* size);
long KeyInfo(Handle key, uint32_t* subKeys, uint32_t* values);
// nameChars: room in characters (in), the name's length (out).
long ValueEnum(Handle key, uint32_t index, wchar_t* name, uint32_t& nameChars, uint32_t* type,
               void* data, uint32_t* size);
long KeyEnum(Handle key, uint32_t index, std::wstring& name);
long ValueDelete(Handle key, const std::wstring& name);
long KeyDeleteTree(Handle parent, const std::wstring& subKey);

// Named objects.
Handle MutexCreate(const std::wstring& name, bool& alreadyExisted);
Handle EventCreate(const std::wstring& name, bool initialState, bool& alreadyExisted);
Handle EventOpen(const std::wstring& name);
bool EventSet(Handle event);
bool EventReset(Handle event);
bool IsObjectSignalled(Handle object);

// Processes.
Handle ProcessStart(std::wstring commandLine, bool hidden);
bool ProcessWait(Handle process);
// Wakes for the thread's window messages and calls whileWaiting for them.
bool ProcessWaitWithMessages(Handle process, const std::function<void()>& whileWaiting);
bool ProcessExitCode(Handle process, uint32_t& code);

// Modules and resources.
Handle ModuleLoad(const std::wstring& path);
Handle ModuleLoadAsData(const std::wstring& path);
void* ModuleProc(Handle module, const char* name);
bool ModuleFree(Handle module);
// type: a name or "#n"; module null for the running program.
bool ResourceLoad(Handle module, const std::wstring& type, int number,
                  std::vector<uint8_t>& data);
// The fixed part of the version block, as 13 words; false when the file has none.
bool FixedVersion(const std::wstring& path, uint32_t words[13]);

// The system and the user.
bool OsVersion(uint32_t& major, uint32_t& minor, uint32_t& build, uint32_t& platformId,
               std::wstring& servicePack);
std::wstring CurrentUserName();
bool IsAdministrator();
bool HoldsPrivilege(const wchar_t* privilege);
bool EnablePrivilege(const wchar_t* privilege);
bool RestartNow();
bool SpecialFolder(int csidl, std::wstring& path);

// Console, clock, sound.
bool IsConsole(bool errorStream);
int ConsoleColumns(bool errorStream);
void LocalClock(int& hour, int& minute, int& second);
void PlaySoundAlias(const std::wstring& name);

// Control devices: \\.\NAME.
bool DeviceControl(const std::wstring& device, uint32_t code, const std::vector<uint8_t>& input,
                   uint32_t outputSize, std::vector<uint8_t>& output);

// Shell links (COM). HRESULTs.
int32_t LinkSave(const std::wstring& target, const std::wstring& description,
                 const std::wstring& link);
int32_t LinkRead(const std::wstring& link, std::wstring& target, std::wstring& description);

}  // namespace win32api
