#include "platform/posix/append_open.h"

#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/paths.h"
#include "platform/posix/errno_map.h"

namespace platform::posix {

int OpenForAppending(const std::string& path) {
  std::string host;
  if (!TranslatePath(path, host)) return -1;
  const int fd = ::open(host.c_str(), O_RDWR | O_APPEND | O_CREAT | O_CLOEXEC, 0666);
  if (fd < 0) {
    Fail(errno == ENOENT ? ERROR_PATH_NOT_FOUND : Win32FromErrno(errno));
    return -1;
  }
  // The read-only attribute is the owner's write bit, tested on the descriptor: root would
  // write through it otherwise.
  struct stat st;
  if (::fstat(fd, &st) != 0) {
    const int err = errno;
    ::close(fd);
    Fail(Win32FromErrno(err));
    return -1;
  }
  if (S_ISDIR(st.st_mode) || (st.st_mode & S_IWUSR) == 0) {
    ::close(fd);
    Fail(ERROR_ACCESS_DENIED);
    return -1;
  }
  return fd;
}

}  // namespace platform::posix
