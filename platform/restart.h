#pragma once
// Restart of the computer: the pending file operations in order, then the boot is counted.
#include <string>
#include <vector>

#include "platform/errors.h"

namespace platform {

// AdjustTokenPrivileges for SeShutdownPrivilege: false with ERROR_NOT_ALL_ASSIGNED when the
// user does not hold it.
bool EnableShutdownPrivilege();
// ExitWindowsEx(EWX_REBOOT | EWX_FORCE): needs the privilege enabled by this process; carries
// out the restart at once. The report lists what was done, one line per operation.
bool RequestRestart(std::vector<std::string>* report = nullptr);
// What a boot does: carries out PendingFileRenameOperations in order, clears the value, counts
// the boot. Used by RequestRestart and glaven-machine reboot.
bool CarryOutRestart(std::vector<std::string>& report, std::string& error);

}  // namespace platform
