#pragma once
// The test root: what a test puts in the place of the computer, so that the engine's tests run
// on the real Win32 API side by side without touching the computer's own folders and keys.
// C: stands for a scratch folder, HKCR/HKCU/HKLM/HKU for keys below one test key, and the
// special folders, the temporary folder, the version, the user's rights and the restart are
// the test's. Only the test fixtures set one (SetTestRoot); the shipped programs never do, and
// without one every call is the system's own.
#include <map>
#include <string>

#include "platform/errors.h"

namespace platform::win32 {

struct TestRoot {
  std::string scratch;  // the test's own folder (a system path), with the drive below it
  std::string scratchShort;  // the same in short names, where the system gives another spelling
  std::string drive;    // the folder that stands for C:, no trailing backslash
  std::string user = "Administrator";
  std::string os = "5.1";  // a value of the "os" setting of machine images
  bool admin = true;
  bool shutdownPrivilege = true;
  unsigned boots = 0;
  std::map<int, std::string> folders;  // special folder overrides; "" removes the folder
  void* roots[4] = {};                 // open keys standing for HKCR, HKCU, HKLM, HKU
  std::map<std::string, bool> readOnlyKeys;  // "HKEY_LOCAL_MACHINE\SYSTEM\RO", upper case
  std::map<void*, std::string> openKeys;     // full names of the keys opened under the root
};

// The test root in force, or null (always null in the shipped programs).
TestRoot* ActiveTestRoot();
// Puts root in force (null: none). The caller keeps it alive and fills it in beforehand.
void SetTestRoot(TestRoot* root);

// The system path for a path the programs use: under a test root "C:\..." lies in its drive
// folder (a path already inside the scratch folder is left as it is); else path itself.
std::string SystemPath(const std::string& path);
std::wstring WidePath(const std::string& path);
// The other way: a path inside the drive folder in "C:\..." form; else path itself.
std::string ProgramPath(const std::string& systemPath);

}  // namespace platform::win32
