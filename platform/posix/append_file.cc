#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/files.h"
#include "platform/paths.h"
#include "platform/posix/errno_map.h"

namespace platform {

bool AppendToFile(const std::string& path, const void* data, size_t size) {
  std::string host;
  if (!TranslatePath(path, host)) return false;
  // The read-only attribute is the owner's write bit; root would write through it otherwise.
  struct stat st;
  if (::stat(host.c_str(), &st) == 0) {
    if (S_ISDIR(st.st_mode)) return posix::Fail(ERROR_ACCESS_DENIED);
    if ((st.st_mode & S_IWUSR) == 0) return posix::Fail(ERROR_ACCESS_DENIED);
  }
  int fd = ::open(host.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0666);
  if (fd < 0) {
    return posix::Fail(errno == ENOENT ? ERROR_PATH_NOT_FOUND : posix::Win32FromErrno(errno));
  }
  const char* bytes = static_cast<const char*>(data);
  size_t done = 0;
  while (done < size) {
    ssize_t n = ::write(fd, bytes + done, size - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      int err = errno;
      ::close(fd);
      return posix::Fail(posix::Win32FromErrno(err));
    }
    done += static_cast<size_t>(n);
  }
  if (::close(fd) != 0) return posix::FailFromErrno();
  return true;
}

}  // namespace platform
