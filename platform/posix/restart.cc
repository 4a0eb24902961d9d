/*
 * Plays a restart of the machine image: the moves and deletions recorded for the next boot are
 * carried out in order, then the record is cleared and the boot counted. RequestRestart does this
 * only after EnableShutdownPrivilege has succeeded in the same process, which the two share
 * through one flag; CarryOutRestart itself does not check it. An operation that fails only adds a
 * line to the report, while a failure to prepare, lock, read, clear or count ends the restart with
 * an error.
 */
#include "platform/restart.h"

#include <string>
#include <vector>

#include <fmt/printf.h>

#include "platform/files.h"
#include "platform/machine.h"
#include "platform/posix/errno_map.h"
#include "platform/posix/pending_operations.h"

namespace platform {

namespace {

// AdjustTokenPrivileges succeeded in this process.
bool g_shutdownPrivilegeEnabled = false;

// Serves only to name the value in error messages.
constexpr const char* kValuePath =
    "HKEY_LOCAL_MACHINE\\SYSTEM\\CurrentControlSet\\Control\\Session Manager\\"
    "PendingFileRenameOperations";

std::string ErrorText(DWORD code) {
  const std::string text = FormatSystemMessage(static_cast<HRESULT>(code));
  if (text.empty()) return fmt::sprintf("error %u", code);
  return fmt::sprintf("%s (error %u)", text, code);
}

// The attributes choose between the two removal calls. If they cannot be read, the error of that
// lookup is what the report shows.
bool DeletePath(const std::string& path) {
  const DWORD attributes = GetFileAttributes(path);
  if (attributes == INVALID_FILE_ATTRIBUTES) return false;
  if (attributes & FILE_ATTRIBUTE_DIRECTORY) return RemoveDirectory(path);
  return DeleteFile(path);
}

// As a boot does it: each operation on its own, a failure is reported and the rest go on.
void CarryOut(const posix::PendingOperation& op, std::vector<std::string>& report) {
  // An empty target is how a deletion is recorded.
  if (op.to.empty()) {
    if (DeletePath(op.from))
      report.push_back(fmt::sprintf("deleted %s", op.from));
    else
      report.push_back(fmt::sprintf("failed to delete %s: %s", op.from, ErrorText(GetLastError())));
    return;
  }
  const DWORD flags = op.replaceExisting ? MOVEFILE_REPLACE_EXISTING : 0;
  if (MoveFileEx(op.from, op.to, flags))
    report.push_back(fmt::sprintf("moved %s -> %s", op.from, op.to));
  else
    report.push_back(fmt::sprintf("failed to move %s -> %s: %s", op.from, op.to,
                                  ErrorText(GetLastError())));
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

  // Held until the function returns, so that the read and the clearing see the same list.
  posix::PendingOperationsLock lock;
  if (!lock.Held()) {
    // Saved first, because building the message makes further calls that could change the last
    // error.
    const DWORD code = GetLastError();
    error = fmt::sprintf("cannot lock the pending file operations of the machine image %s: %s",
                         MachineRoot(), ErrorText(code));
    return posix::Fail(code);
  }
  std::vector<posix::PendingOperation> operations;
  std::string incomplete;
  if (!posix::ReadPendingOperations(operations, &incomplete)) {
    const DWORD code = GetLastError();
    error = fmt::sprintf("cannot read %s: %s", kValuePath, ErrorText(code));
    return posix::Fail(code);
  }
  for (const posix::PendingOperation& op : operations) CarryOut(op, report);
  if (!incomplete.empty())
    report.push_back(fmt::sprintf("failed to carry out %s: its record has no target", incomplete));

  // Failed operations are cleared with the rest, so the next restart does not try them again.
  if (!posix::ClearPendingOperations()) {
    const DWORD code = GetLastError();
    error = fmt::sprintf("cannot clear %s: %s", kValuePath, ErrorText(code));
    return posix::Fail(code);
  }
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
