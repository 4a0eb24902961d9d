// Named objects, processes, modules, resources and the system over <windows.h> (see win32_api.h
// for why this file stands apart).
#include <windows.h>
#include <mmsystem.h>
#include <shlobj.h>

#include "platform/win32/win32_api.h"

namespace win32api {

Handle MutexCreate(const std::wstring& name, bool& alreadyExisted) {
  HANDLE h = ::CreateMutexW(nullptr, FALSE, name.c_str());
  // For a mutex that already exists the call still returns a valid handle, and only the last error
  // tells. It must be read before another API call replaces it.
  alreadyExisted = h && ::GetLastError() == ERROR_ALREADY_EXISTS;
  return h;
}

Handle EventCreate(const std::wstring& name, bool initialState, bool& alreadyExisted) {
  // TRUE makes it manual-reset: once set it stays set for all waiters until EventReset. For an
  // event that already exists, initialState is ignored.
  HANDLE h = ::CreateEventW(nullptr, TRUE, initialState, name.c_str());
  alreadyExisted = h && ::GetLastError() == ERROR_ALREADY_EXISTS;
  return h;
}

Handle EventOpen(const std::wstring& name) {
  // Just the rights that EventSet, EventReset and IsObjectSignalled need.
  return ::OpenEventW(EVENT_MODIFY_STATE | SYNCHRONIZE, FALSE, name.c_str());
}

bool EventSet(Handle event) { return ::SetEvent(event) != 0; }
bool EventReset(Handle event) { return ::ResetEvent(event) != 0; }
// A zero timeout makes this a poll. On a mutex a true result also takes ownership.
bool IsObjectSignalled(Handle object) { return ::WaitForSingleObject(object, 0) == WAIT_OBJECT_0; }

// commandLine is taken by value because CreateProcessW may write into the buffer it is given. The
// caller owns the returned process handle.
Handle ProcessStart(std::wstring commandLine, bool hidden) {
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  DWORD flags = 0;
  if (hidden) {
    startup.dwFlags = STARTF_USESHOWWINDOW;
    startup.wShowWindow = SW_HIDE;
    // A console child gets a console window of its own, which SW_HIDE then keeps out of sight.
    flags = CREATE_NEW_CONSOLE;
  }
  PROCESS_INFORMATION info{};
  if (!::CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, FALSE, flags, nullptr,
                        nullptr, &startup, &info))
    return nullptr;
  ::CloseHandle(info.hThread);
  return info.hProcess;
}

bool ProcessWait(Handle process) { return ::WaitForSingleObject(process, INFINITE) == WAIT_OBJECT_0; }

bool ProcessWaitWithMessages(Handle process, const std::function<void()>& whileWaiting) {
  HANDLE handle = process;
  // Messages already queued do not wake the wait: handle them first.
  whileWaiting();
  for (;;) {
    const DWORD woken = ::MsgWaitForMultipleObjects(1, &handle, FALSE, INFINITE, QS_ALLINPUT);
    if (woken == WAIT_OBJECT_0) return true;
    if (woken != WAIT_OBJECT_0 + 1) return false;
    whileWaiting();
  }
}

// Call after ProcessWait: a process still running reports STILL_ACTIVE, 259, as its code.
bool ProcessExitCode(Handle process, uint32_t& code) {
  DWORD c = 0;
  if (!::GetExitCodeProcess(process, &c)) return false;
  code = c;
  return true;
}

Handle ModuleLoad(const std::wstring& path) { return ::LoadLibraryW(path.c_str()); }
// Maps the file without running its code, so it serves ResourceLoad but not ModuleProc.
Handle ModuleLoadAsData(const std::wstring& path) {
  return ::LoadLibraryExW(path.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
}
void* ModuleProc(Handle module, const char* name) {
  return reinterpret_cast<void*>(::GetProcAddress(static_cast<HMODULE>(module), name));
}
bool ModuleFree(Handle module) { return ::FreeLibrary(static_cast<HMODULE>(module)) != 0; }

// type may be a name or a number written as text: FindResourceW reads "#23" as type 23.
bool ResourceLoad(Handle module, const std::wstring& type, int number,
                  std::vector<uint8_t>& data) {
  HMODULE m = static_cast<HMODULE>(module);
  HRSRC found = ::FindResourceW(m, MAKEINTRESOURCEW(number), type.c_str());
  if (!found) return false;
  HGLOBAL loaded = ::LoadResource(m, found);
  const void* bytes = loaded ? ::LockResource(loaded) : nullptr;
  if (!bytes) return false;
  DWORD size = ::SizeofResource(m, found);
  // Copied because the locked bytes belong to the module and vanish once it is unloaded.
  data.assign(static_cast<const uint8_t*>(bytes), static_cast<const uint8_t*>(bytes) + size);
  return true;
}

bool FixedVersion(const std::wstring& path, uint32_t words[13]) {
  DWORD ignored = 0;
  DWORD size = ::GetFileVersionInfoSizeW(path.c_str(), &ignored);
  if (size == 0) return false;
  std::vector<uint8_t> block(size);
  if (!::GetFileVersionInfoW(path.c_str(), 0, size, block.data())) return false;
  void* fixed = nullptr;
  UINT length = 0;
  if (!::VerQueryValueW(block.data(), L"\\", &fixed, &length) || length < sizeof(VS_FIXEDFILEINFO)) {
    ::SetLastError(ERROR_INVALID_DATA);
    return false;
  }
  // VS_FIXEDFILEINFO is 13 double words, 52 bytes, so words takes the whole structure in its own
  // order; the length test above guarantees that many.
  memcpy(words, fixed, 13 * sizeof(uint32_t));
  return true;
}

bool OsVersion(uint32_t& major, uint32_t& minor, uint32_t& build, uint32_t& platformId,
               std::wstring& servicePack) {
  OSVERSIONINFOW info{};
  info.dwOSVersionInfoSize = sizeof info;
  // Windows 8.1 and later answer by the program's manifest; without an entry for the newer system
  // they report 6.2.
  if (!::GetVersionExW(&info)) return false;
  major = info.dwMajorVersion;
  minor = info.dwMinorVersion;
  build = info.dwBuildNumber;
  platformId = info.dwPlatformId;
  servicePack = info.szCSDVersion;
  return true;
}

std::wstring CurrentUserName() {
  wchar_t buffer[257];
  DWORD n = 257;
  if (!::GetUserNameW(buffer, &n) || n == 0) return L"";
  // n counts the terminating null: "anna" gives 5, and 4 characters are kept.
  return std::wstring(buffer, n - 1);
}

bool IsAdministrator() {
  SID_IDENTIFIER_AUTHORITY nt = SECURITY_NT_AUTHORITY;
  PSID admins = nullptr;
  if (!::AllocateAndInitializeSid(&nt, 2, SECURITY_BUILTIN_DOMAIN_RID, DOMAIN_ALIAS_RID_ADMINS, 0,
                                  0, 0, 0, 0, 0, &admins))
    return false;
  BOOL member = FALSE;
  // A null token means the caller's own. Only an enabled group counts, so an administrator running
  // unelevated under UAC gets false.
  if (!::CheckTokenMembership(nullptr, admins, &member)) member = FALSE;
  ::FreeSid(admins);
  return member != FALSE;
}

// True also for a privilege that is held but disabled, as the attributes are not looked at;
// EnablePrivilege switches it on.
bool HoldsPrivilege(const wchar_t* privilege) {
  LUID id;
  if (!::LookupPrivilegeValueW(nullptr, privilege, &id)) return false;
  HANDLE token = nullptr;
  if (!::OpenProcessToken(::GetCurrentProcess(), TOKEN_QUERY, &token)) return false;
  DWORD size = 0;
  ::GetTokenInformation(token, TokenPrivileges, nullptr, 0, &size);
  // The call above has no buffer and is expected to fail, leaving the needed length in size.
  std::vector<uint8_t> buffer(size ? size : 1);
  bool held = false;
  if (::GetTokenInformation(token, TokenPrivileges, buffer.data(), size, &size)) {
    auto* list = reinterpret_cast<TOKEN_PRIVILEGES*>(buffer.data());
    for (DWORD i = 0; i < list->PrivilegeCount; ++i)
      if (list->Privileges[i].Luid.LowPart == id.LowPart &&
          list->Privileges[i].Luid.HighPart == id.HighPart)
        held = true;
  }
  ::CloseHandle(token);
  return held;
}

bool EnablePrivilege(const wchar_t* privilege) {
  HANDLE token = nullptr;
  if (!::OpenProcessToken(::GetCurrentProcess(), TOKEN_ADJUST_PRIVILEGES | TOKEN_QUERY, &token))
    return false;
  TOKEN_PRIVILEGES wanted{};
  wanted.PrivilegeCount = 1;
  wanted.Privileges[0].Attributes = SE_PRIVILEGE_ENABLED;
  bool ok = ::LookupPrivilegeValueW(nullptr, privilege, &wanted.Privileges[0].Luid) &&
            ::AdjustTokenPrivileges(token, FALSE, &wanted, 0, nullptr, nullptr);
  // AdjustTokenPrivileges succeeds with ERROR_NOT_ALL_ASSIGNED when the user lacks it.
  DWORD error = ::GetLastError();
  ::CloseHandle(token);
  if (ok && error == ERROR_NOT_ALL_ASSIGNED) ok = false;
  ::SetLastError(error);
  return ok;
}

bool RestartNow() {
  // Needs the shutdown privilege enabled in the process token, so EnablePrivilege comes first.
  // EWX_FORCE ends programs without letting them object, and unsaved work is lost.
  return ::ExitWindowsEx(EWX_REBOOT | EWX_FORCE,
                         SHTDN_REASON_MAJOR_APPLICATION | SHTDN_REASON_MINOR_INSTALLATION |
                             SHTDN_REASON_FLAG_PLANNED) != 0;
}

bool SpecialFolder(int csidl, std::wstring& path) {
  // The call every system has holds MAX_PATH characters; a folder it cannot give is not found.
  wchar_t buffer[MAX_PATH] = {};
  if (!::SHGetSpecialFolderPathW(nullptr, buffer, csidl, FALSE) || buffer[0] == L'\0') {
    ::SetLastError(ERROR_FILE_NOT_FOUND);
    return false;
  }
  path = buffer;
  return true;
}

bool IsConsole(bool errorStream) {
  DWORD mode = 0;
  // GetConsoleMode fails for a file or pipe, so redirected output gives false.
  return ::GetConsoleMode(::GetStdHandle(errorStream ? STD_ERROR_HANDLE : STD_OUTPUT_HANDLE), &mode) != 0;
}

int ConsoleColumns(bool errorStream) {
  CONSOLE_SCREEN_BUFFER_INFO info;
  if (!::GetConsoleScreenBufferInfo(::GetStdHandle(errorStream ? STD_ERROR_HANDLE : STD_OUTPUT_HANDLE),
                                    &info))
    return 80;
  // Both edges are inclusive: Left 0 and Right 119 make 120 columns.
  int columns = info.srWindow.Right - info.srWindow.Left + 1;
  return columns > 0 ? columns : 80;
}

void LocalClock(int& hour, int& minute, int& second) {
  SYSTEMTIME now;
  ::GetLocalTime(&now);
  hour = now.wHour;
  minute = now.wMinute;
  second = now.wSecond;
}

// Returns at once while the sound plays; an unknown alias stays silent instead of giving the
// default sound.
void PlaySoundAlias(const std::wstring& name) {
  ::PlaySoundW(name.c_str(), nullptr, SND_ALIAS | SND_ASYNC | SND_NODEFAULT);
}

bool DeviceControl(const std::wstring& device, uint32_t code, const std::vector<uint8_t>& input,
                   uint32_t outputSize, std::vector<uint8_t>& output) {
  HANDLE h = ::CreateFileW(device.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                           OPEN_EXISTING, 0, nullptr);
  if (h == INVALID_HANDLE_VALUE) return false;
  output.assign(outputSize, 0);
  DWORD returned = 0;
  bool ok = ::DeviceIoControl(h, code, const_cast<uint8_t*>(input.data()),
                              static_cast<DWORD>(input.size()), output.data(), outputSize,
                              &returned, nullptr) != 0;
  // Kept before CloseHandle can change it, then put back for the caller.
  DWORD error = ::GetLastError();
  ::CloseHandle(h);
  // Cut to what the device wrote: outputSize 512 with 36 returned leaves 36 bytes, and a failure
  // leaves none.
  output.resize(ok ? returned : 0);
  ::SetLastError(error);
  return ok;
}

}  // namespace win32api
