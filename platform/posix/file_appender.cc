// The setup log's file, opened once for appending and kept open for the run.
#include <cerrno>

#include <unistd.h>

#include "platform/files.h"
#include "platform/machine.h"
#include "platform/posix/append_open.h"
#include "platform/posix/descriptor_io.h"
#include "platform/posix/errno_map.h"

namespace platform {

FileAppender::~FileAppender() { Close(); }

void FileAppender::Close() {
  if (handle_ >= 0) ::close(handle_);
  handle_ = -1;
}

bool FileAppender::Append(const void* data, size_t size) {
  if (handle_ >= 0 && root_ != MachineRoot()) Close();
  if (handle_ < 0) {
    const int fd = posix::OpenForAppending(path_);
    if (fd < 0) return false;
    handle_ = fd;
    root_ = MachineRoot();
  }
  // One write for the whole row while the file takes it all (it does, short of a full disk).
  if (!posix::WriteAll(handle_, data, size)) {
    const int err = errno;
    Close();  // the next row opens the file again
    return posix::Fail(posix::Win32FromErrno(err));
  }
  return true;
}

}  // namespace platform
