#include "platform/restart.h"

#include <string>
#include <vector>

#include <fmt/printf.h>

#include "platform/machine.h"
#include "platform/posix/errno_map.h"
#include "platform/posix/pending_operations.h"

namespace platform {

namespace {

// AdjustTokenPrivileges succeeded in this process.
bool g_shutdownPrivilegeEnabled = false;

std::string ErrorText(DWORD code) {
  const std::string text = FormatSystemMessage(static_cast<HRESULT>(code));
  if (text.empty()) return fmt::sprintf("error %u", code);
  return fmt::sprintf("%s (error %u)", text, code);
}

}  // namespace

bool EnableShutdownPrivilege() {
  // Assigned on failure too, so a refused call takes back what an earlier one granted.
  g_shutdownPrivilegeEnabled = HoldsShutdownPrivilege();
  if (!g_shutdownPrivilegeEnabled) return posix::Fail(ERROR_NOT_ALL_ASSIGNED);
  SetLastError(ERROR_SUCCESS);
  return true;
}

bool RequestRestart(std::vector<std::string>* report) {
  if (!g_shutdownPrivilegeEnabled) return posix::Fail(ERROR_PRIVILEGE_NOT_HELD);
  std::vector<std::string> lines;
  std::string error;
  const bool ok = CarryOutRestart(lines, error);
  // The lines are handed over even when the restart failed, as some operations may already have
  // been done.
  if (report) *report = lines;
  return ok;
}

bool CarryOutRestart(std::vector<std::string>& report, std::string& error) {
  report.clear();
  if (!EnsureMachine(error)) return posix::Fail(ERROR_PATH_NOT_FOUND);

  posix::PendingOperationsLock lock;
  if (!lock.Held()) {
    const DWORD code = GetLastError();
    error = fmt::sprintf("cannot lock the pending file operations of the machine image %s: %s",
                         MachineRoot(), ErrorText(code));
    return posix::Fail(code);
  }
  if (!common::CarryOutPendingOperations(report, error)) return false;
  if (!CountBoot()) {
    const DWORD code = GetLastError();
    error = fmt::sprintf("cannot count the boot in the machine image %s: %s", MachineRoot(),
                         ErrorText(code));
    return posix::Fail(code);
  }
  SetLastError(ERROR_SUCCESS);
  return true;
}

}  // namespace platform
