#pragma once
// PendingFileRenameOperations under HKLM\SYSTEM\CurrentControlSet\Control\Session Manager as
// Windows records it (internal to the platform implementations): the machine image keeps its
// moves and deletions at the next restart there, and so does a Win32 test root.
#include <string>
#include <vector>

#include "platform/errors.h"

namespace platform::common {

// Appends "\??\from" and "\??\to" (empty "to": a deletion; replaceExisting: "!" before the
// target) to the REG_MULTI_SZ. Paths are made full Windows-form paths first. False with the
// last error. The caller keeps other processes out meanwhile where that matters.
bool AppendPendingOperation(const std::string& from, const std::string& to, bool replaceExisting);

// One recorded operation, paths in Windows form without "\??\".
struct PendingOperation {
  std::string from;
  std::string to;  // empty: delete from
  bool replaceExisting = false;
};

// The recorded operations in order, none when the value is missing. A source without its target
// string at the end of a damaged value is given in incomplete. False with the last error when
// the value cannot be read or is not a REG_MULTI_SZ.
bool ReadPendingOperations(std::vector<PendingOperation>& operations, std::string* incomplete);
// Deletes the value; a missing value is no error.
bool ClearPendingOperations();

// What a boot does with them: each operation in order, a failure reported and the rest carried
// on, one report line each; then the value is cleared. False with a message when the list cannot
// be read or cleared.
bool CarryOutPendingOperations(std::vector<std::string>& report, std::string& error);

}  // namespace platform::common
