#pragma once
// The machine image: a folder that holds one Windows computer (drive_c/, the registry database,
// objects/, devices/, its settings). Every platform call works on the image of this process.
#include <string>
#include <vector>

#include "platform/errors.h"

namespace platform {

// $GLAVEN_MACHINE, else $XDG_DATA_HOME/glaven/machine, else ~/.local/share/glaven/machine.
std::string DefaultMachineRoot();

// Host folder for what the tools keep between runs and can make again: $XDG_CACHE_HOME/glaven,
// else ~/.cache/glaven (not created). Empty without a home, and on Windows, which keeps none.
std::string HostCacheFolder();

// Chooses the image of this process (tests use a temporary folder); empty means the default.
// Takes effect for every later platform call; does not create anything.
void SelectMachine(const std::string& hostRoot);

// Host path of the image in use, creating it with the Windows XP defaults when it does not exist.
// False with a message naming the path when it cannot be used (a file in the way, no rights).
bool EnsureMachine(std::string& error);

// Host path of the image in use (after EnsureMachine; created on demand when it was not called).
const std::string& MachineRoot();

// Writes a fresh image at hostRoot. os is a value of the "os" setting ("5.1" by default).
// Refuses an existing image unless overwrite is set; false with a message on failure.
bool InitMachine(const std::string& hostRoot, const std::string& os, bool overwrite,
                 std::string& error);

// Settings of the image (glaven-machine set): "os", "admin", "shutdown-privilege",
// "folder CSIDL_NAME". False with a message for an unknown name or a bad value; nothing changes then.
bool SetMachineSetting(const std::string& name, const std::string& value, std::string& error);

// One "name: value" pair per line of glaven-machine info, in a fixed order.
std::vector<std::pair<std::string, std::string>> DescribeMachine();

// GetVersionEx with the plain version structure.
constexpr DWORD VER_PLATFORM_WIN32s = 0;
constexpr DWORD VER_PLATFORM_WIN32_WINDOWS = 1;
constexpr DWORD VER_PLATFORM_WIN32_NT = 2;
struct OsVersionInfo {
  DWORD majorVersion = 0;
  DWORD minorVersion = 0;
  DWORD buildNumber = 0;
  DWORD platformId = 0;
  std::string csdVersion;  // "Service Pack 2"
};
// False (ERROR_INVALID_FUNCTION) when the image's os setting is "unavailable".
bool GetVersionEx(OsVersionInfo& info);

// The user of the image ("Administrator" by default).
std::string UserName();
// Membership of the user's token in BUILTIN\Administrators (S-1-5-32-544): the "admin" setting.
bool IsAdministratorToken();
// Whether the user holds SeShutdownPrivilege: the "shutdown-privilege" setting.
bool HoldsShutdownPrivilege();
// Number of restarts carried out on this image so far; CountBoot adds one.
unsigned BootCount();
bool CountBoot();

}  // namespace platform
