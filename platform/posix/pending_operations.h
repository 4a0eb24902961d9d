#pragma once
// PendingFileRenameOperations (internal to platform/posix): MoveFileEx with
// MOVEFILE_DELAY_UNTIL_REBOOT appends here; the restart carries the list out.
#include <string>

#include "platform/errors.h"

namespace platform::posix {

// Appends "\??\from" and "\??\to" (empty "to": a deletion; replaceExisting: "!" before the
// target) to the REG_MULTI_SZ under HKLM\SYSTEM\CurrentControlSet\Control\Session Manager.
// Paths are made full Windows-form paths first. False with the last error.
bool RecordPendingOperation(const std::string& from, const std::string& to, bool replaceExisting);

}  // namespace platform::posix
