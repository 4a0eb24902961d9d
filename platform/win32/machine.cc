// The system itself stands where the machine image stands on Linux: the image's own calls
// (choosing, making and setting one) have nothing to work on here.
#include "platform/machine.h"

#include "platform/win32/wide.h"
#include "platform/win32/win32_api.h"

namespace platform {

namespace {

const char* kNoImage = "there is no machine image on Windows: the system itself is used";

}  // namespace

std::string DefaultMachineRoot() { return ""; }
void SelectMachine(const std::string&) {}
bool EnsureMachine(std::string&) { return true; }

const std::string& MachineRoot() {
  static const std::string kNone;
  return kNone;
}

bool InitMachine(const std::string&, const std::string&, bool, std::string& error) {
  error = kNoImage;
  return false;
}

bool SetMachineSetting(const std::string&, const std::string&, std::string& error) {
  error = kNoImage;
  return false;
}

std::vector<std::pair<std::string, std::string>> DescribeMachine() { return {}; }

bool GetVersionEx(OsVersionInfo& info) {
  uint32_t major = 0, minor = 0, build = 0, platformId = 0;
  std::wstring servicePack;
  if (!win32api::OsVersion(major, minor, build, platformId, servicePack)) return false;
  info.majorVersion = major;
  info.minorVersion = minor;
  info.buildNumber = build;
  info.platformId = platformId;
  info.csdVersion = win32::Narrow(servicePack);
  return true;
}

std::string UserName() { return win32::Narrow(win32api::CurrentUserName()); }
bool IsAdministratorToken() { return win32api::IsAdministrator(); }
bool HoldsShutdownPrivilege() { return win32api::HoldsPrivilege(L"SeShutdownPrivilege"); }

// Windows counts its own starts; a program has no count to read or add to.
unsigned BootCount() { return 0; }
bool CountBoot() {
  SetLastError(ERROR_NOT_SUPPORTED);
  return false;
}

}  // namespace platform
