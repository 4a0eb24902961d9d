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

// Whether host is path as spelled, below the drive's root: then no case matching chose it, and
// it stays the answer for as long as it opens (an exact name always wins).
bool SpelledAsGiven(const std::string& path, const std::string& host) {
  if (path.size() < 3 || path[1] != ':' || path[2] != '\\') return false;
  std::string root;
  if (!TranslatePath(path.substr(0, 2), root)) return false;
  std::string spelled = root == "/" ? std::string() : root;
  for (size_t i = 2; i < path.size(); ++i) {
    const char c = path[i];
    if (c == '/' || (c == '\\' && i + 1 < path.size() && path[i + 1] == '\\')) return false;
    spelled += c == '\\' ? '/' : c;
  }
  return spelled == host && host.find("/./") == std::string::npos &&
         host.find("/../") == std::string::npos;
}

}  // namespace

bool AppendToFile(const std::string& path, const void* data, size_t size) {
  std::string host;
  return AppendThroughTranslation(path, data, size, host);
}

bool FileAppender::Append(const void* data, size_t size) {
  if (!host_.empty() && root_ == MachineRoot()) {
    int fd = ::open(host_.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
    if (fd >= 0) return AppendAndClose(fd, data, size);
  }
  // Not there as it was (removed, moved, another image): the long way, as every time before.
  host_.clear();
  std::string host;
  if (!AppendThroughTranslation(path_, data, size, host)) return false;
  if (SpelledAsGiven(path_, host)) {
    host_ = host;
    root_ = MachineRoot();
  }
  return true;
}

}  // namespace platform
