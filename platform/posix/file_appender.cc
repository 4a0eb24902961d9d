// The setup log's file, opened once for appending and kept open for the run.
#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/files.h"
#include "platform/machine.h"
#include "platform/paths.h"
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
    std::string host;
    if (!TranslatePath(path_, host)) return false;
    const int fd = ::open(host.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0666);
    if (fd < 0)
      return posix::Fail(errno == ENOENT ? ERROR_PATH_NOT_FOUND : posix::Win32FromErrno(errno));
    // The read-only attribute is the owner's write bit, tested on the descriptor: root would
    // write through it otherwise.
    struct stat st;
    if (::fstat(fd, &st) != 0) {
      const int err = errno;
      ::close(fd);
      return posix::Fail(posix::Win32FromErrno(err));
    }
    if (S_ISDIR(st.st_mode) || (st.st_mode & S_IWUSR) == 0) {
      ::close(fd);
      return posix::Fail(ERROR_ACCESS_DENIED);
    }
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
