/*
 * Appends a block of bytes to a file through a descriptor that is opened and closed within the one
 * call.
 */
#include <cerrno>

#include <unistd.h>

#include "platform/files.h"
#include "platform/posix/append_open.h"
#include "platform/posix/descriptor_io.h"
#include "platform/posix/errno_map.h"

namespace platform {

bool AppendToFile(const std::string& path, const void* data, size_t size) {
  const int fd = posix::OpenForAppending(path);
  if (fd < 0) return false;
  if (!posix::WriteAll(fd, data, size)) {
    // close may overwrite errno, so the write's error is saved first.
    const int err = errno;
    ::close(fd);
    return posix::Fail(posix::Win32FromErrno(err));
  }
  // close can still report a delayed write error, so its failure counts too.
  if (::close(fd) != 0) return posix::FailFromErrno();
  return true;
}

}  // namespace platform
