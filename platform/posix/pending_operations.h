#pragma once
// PendingFileRenameOperations (internal to platform/posix): MoveFileEx with
// MOVEFILE_DELAY_UNTIL_REBOOT appends here; the restart carries the list out.
#include <string>
#include <vector>

#include "platform/errors.h"

namespace platform::posix {

// Appends "\??\from" and "\??\to" (empty "to": a deletion; replaceExisting: "!" before the
// target) to the REG_MULTI_SZ under HKLM\SYSTEM\CurrentControlSet\Control\Session Manager,
// under PendingOperationsLock.
// Paths are made full Windows-form paths first. False with the last error.
bool RecordPendingOperation(const std::string& from, const std::string& to, bool replaceExisting);

// Keeps other processes from changing the list in the meantime (a flock in the image), so that
// a record made while a restart carries the list out is kept for the next one.
class PendingOperationsLock {
 public:
  PendingOperationsLock();
  ~PendingOperationsLock();
  PendingOperationsLock(const PendingOperationsLock&) = delete;
  PendingOperationsLock& operator=(const PendingOperationsLock&) = delete;
  bool Held() const { return fd_ >= 0; }  // false with the last error

 private:
  int fd_ = -1;
};

// One recorded operation, paths in Windows form without "\??\".
struct PendingOperation {
  std::string from;
  std::string to;  // empty: delete from
  bool replaceExisting = false;
};

// The recorded operations in order, none when the value is missing (hold the lock from reading
// to clearing). A source without its target string at the end of a damaged value is given in
// incomplete. False with the last error when the value cannot be read or is not a REG_MULTI_SZ.
bool ReadPendingOperations(std::vector<PendingOperation>& operations, std::string* incomplete);
// Deletes the value; a missing value is no error.
bool ClearPendingOperations();

}  // namespace platform::posix
