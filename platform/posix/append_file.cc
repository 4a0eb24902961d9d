#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/files.h"
#include "platform/paths.h"
#include "platform/posix/descriptor_io.h"
#include "platform/posix/errno_map.h"

namespace platform {

namespace {

// Writes the bytes to an open append descriptor and closes it. The read-only attribute is the
// owner's write bit, tested on the descriptor: root would write through it otherwise.
bool AppendAndClose(int fd, const void* data, size_t size) {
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
  if (!posix::WriteAll(fd, data, size)) {
    const int err = errno;
    ::close(fd);
    return posix::Fail(posix::Win32FromErrno(err));
  }
  if (::close(fd) != 0) return posix::FailFromErrno();
  return true;
}

bool AppendThroughTranslation(const std::string& path, const void* data, size_t size,
                              std::string& host) {
  if (!TranslatePath(path, host)) return false;
  int fd = ::open(host.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0666);
  if (fd < 0) {
    return posix::Fail(errno == ENOENT ? ERROR_PATH_NOT_FOUND : posix::Win32FromErrno(errno));
  }
  return AppendAndClose(fd, data, size);
}

}  // namespace

bool AppendToFile(const std::string& path, const void* data, size_t size) {
  std::string host;
  return AppendThroughTranslation(path, data, size, host);
}

}  // namespace platform
