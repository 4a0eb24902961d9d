// The restart is Windows' own: the system carries out the pending file operations as it starts.
// Under a test root the restart is the test's: its pending operations are carried out and the
// boot counted, as on a machine image; the computer goes on running.
#include "platform/restart.h"

#include "platform/common/pending_operations.h"
#include "platform/machine.h"
#include "platform/win32/handle_slot.h"
#include "platform/win32/test_root.h"
#include "platform/win32/win32_api.h"

namespace platform {

namespace {

bool g_testPrivilegeEnabled = false;  // under a test root

}  // namespace

bool EnableShutdownPrivilege() {
  if (win32::ActiveTestRoot()) {
    g_testPrivilegeEnabled = HoldsShutdownPrivilege();
    if (!g_testPrivilegeEnabled) return win32::Fail(ERROR_NOT_ALL_ASSIGNED);
    SetLastError(ERROR_SUCCESS);
    return true;
  }
  return win32api::EnablePrivilege(L"SeShutdownPrivilege");
}

bool RequestRestart(std::vector<std::string>* report) {
  if (report) report->clear();
  if (win32::ActiveTestRoot()) {
    if (!g_testPrivilegeEnabled) return win32::Fail(ERROR_PRIVILEGE_NOT_HELD);
    std::vector<std::string> lines;
    std::string error;
    const bool ok = CarryOutRestart(lines, error);
    if (report) *report = lines;
    return ok;
  }
  return win32api::RestartNow();
}

bool CarryOutRestart(std::vector<std::string>& report, std::string& error) {
  report.clear();
  if (win32::ActiveTestRoot()) {
    if (!common::CarryOutPendingOperations(report, error)) return false;
    CountBoot();
    SetLastError(ERROR_SUCCESS);
    return true;
  }
  error = "a restart of Windows is carried out by Windows itself";
  SetLastError(ERROR_NOT_SUPPORTED);
  return false;
}

}  // namespace platform
