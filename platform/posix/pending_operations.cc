#include "platform/posix/descriptor_io.h"
#include "platform/posix/pending_operations.h"

#include <cerrno>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/machine.h"
#include "platform/posix/errno_map.h"

namespace platform::posix {

// A constructor cannot return failure, so each error leaves fd_ at -1 and callers must check
// Held(). The folder may exist already, which is fine.
PendingOperationsLock::PendingOperationsLock() {
  const std::string folder = MachineRoot() + "/objects";
  if (::mkdir(folder.c_str(), 0755) != 0 && errno != EEXIST) {
    FailFromErrno();
    return;
  }
  // O_CLOEXEC matters for the lock: a program started meanwhile would otherwise inherit the
  // descriptor and keep the lock after this object closes its own.
  fd_ = ::open((folder + "/.pending-operations.lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
  if (fd_ < 0) {
    FailFromErrno();
    return;
  }
  // Waits until other holders let go. A flock belongs to one opening of the file, so a second lock
  // object waits even within the same process. RecordPendingOperation must therefore not be called
  // by code that already holds one, or it would wait for itself.
  if (posix::RetryOnInterrupt([&] { return ::flock(fd_, LOCK_EX); }) != 0) {
    // Read errno before close, which may change it.
    FailFromErrno();
    ::close(fd_);
    fd_ = -1;
  }
}

// Closing the descriptor releases the lock; the file itself stays for the next use.
PendingOperationsLock::~PendingOperationsLock() {
  if (fd_ >= 0) ::close(fd_);
}

bool RecordPendingOperation(const std::string& from, const std::string& to, bool replaceExisting) {
  PendingOperationsLock lock;
  if (!lock.Held()) return false;
  return common::AppendPendingOperation(from, to, replaceExisting);
}

}  // namespace platform::posix
