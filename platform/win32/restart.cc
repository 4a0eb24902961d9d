// The restart is Windows' own: the system carries out the pending file operations as it starts.
#include "platform/restart.h"

#include "platform/win32/win32_api.h"

namespace platform {

bool EnableShutdownPrivilege() { return win32api::EnablePrivilege(L"SeShutdownPrivilege"); }

bool RequestRestart(std::vector<std::string>* report) {
  if (report) report->clear();
  return win32api::RestartNow();
}

bool CarryOutRestart(std::vector<std::string>& report, std::string& error) {
  report.clear();
  error = "a restart of Windows is carried out by Windows itself";
  SetLastError(ERROR_NOT_SUPPORTED);
  return false;
}

}  // namespace platform
