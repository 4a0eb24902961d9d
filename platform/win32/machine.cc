// The system itself stands where the machine image stands on Linux: the image's own calls
// (choosing and making one) have nothing to work on here. Under a test root its settings are
// the test's.
#include "platform/machine.h"

#include <fmt/printf.h>

#include "platform/common/os_choice.h"
#include "platform/special_folders.h"
#include "platform/win32/handle_slot.h"
#include "platform/win32/test_root.h"
#include "platform/win32/wide.h"
#include "platform/win32/win32_api.h"

namespace platform {

namespace {

const char* kNoImage = "there is no machine image on Windows: the system itself is used";

}  // namespace

std::string DefaultMachineRoot() { return ""; }
std::string HostCacheFolder() { return ""; }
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

bool SetMachineSetting(const std::string& name, const std::string& value, std::string& error) {
  win32::TestRoot* root = win32::ActiveTestRoot();
  if (!root) {
    error = kNoImage;
    return false;
  }
  const bool yes = value == "yes";
  if (name == "os") {
    common::OsChoice choice;
    if (!common::ParseOsSetting(value, choice)) {
      error = fmt::sprintf("bad value \"%s\" for os (one of %s)", value, common::kOsValuesHelp);
      return false;
    }
    root->os = value;
  } else if ((name == "admin" || name == "shutdown-privilege") && (yes || value == "no")) {
    (name == "admin" ? root->admin : root->shutdownPrivilege) = yes;
  } else if (name.rfind("folder ", 0) == 0 && CsidlFromName(name.substr(7)) >= 0) {
    const int csidl = CsidlFromName(name.substr(7));
    if (value == "default")
      root->folders.erase(csidl);
    else
      root->folders[csidl] = value == "none" ? "" : value;
  } else {
    error = fmt::sprintf("bad setting \"%s\" or value \"%s\" for the test root", name, value);
    return false;
  }
  return true;
}

std::vector<std::pair<std::string, std::string>> DescribeMachine() { return {}; }

bool GetVersionEx(OsVersionInfo& info) {
  if (const win32::TestRoot* root = win32::ActiveTestRoot()) {
    common::OsChoice choice;
    if (!common::ParseOsSetting(root->os, choice) || !choice.available)
      return win32::Fail(ERROR_INVALID_FUNCTION);
    info = choice.info;
    return true;
  }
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

std::string UserName() {
  if (const win32::TestRoot* root = win32::ActiveTestRoot()) return root->user;
  return win32::Narrow(win32api::CurrentUserName());
}
bool IsAdministratorToken() {
  if (const win32::TestRoot* root = win32::ActiveTestRoot()) return root->admin;
  return win32api::IsAdministrator();
}
bool HoldsShutdownPrivilege() {
  if (const win32::TestRoot* root = win32::ActiveTestRoot()) return root->shutdownPrivilege;
  return win32api::HoldsPrivilege(L"SeShutdownPrivilege");
}

// Windows counts its own starts; a program has no count to read or add to. A test root counts
// the restarts that stand in for the system's.
unsigned BootCount() {
  if (const win32::TestRoot* root = win32::ActiveTestRoot()) return root->boots;
  return 0;
}
bool CountBoot() {
  if (win32::TestRoot* root = win32::ActiveTestRoot()) {
    ++root->boots;
    return true;
  }
  SetLastError(ERROR_NOT_SUPPORTED);
  return false;
}

}  // namespace platform
