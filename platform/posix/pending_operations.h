#pragma once
// PendingFileRenameOperations (internal to platform/posix): MoveFileEx with
// MOVEFILE_DELAY_UNTIL_REBOOT appends here; the restart carries the list out.
#include <string>
#include <vector>

#include "platform/common/pending_operations.h"
#include "platform/errors.h"

namespace platform::posix {

// common::AppendPendingOperation under PendingOperationsLock.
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

}  // namespace platform::posix
