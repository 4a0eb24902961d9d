/*
 * Derives Windows' file rules from mode bits, names, errno and flock, so that opening, deleting
 * and moving files answer alike. Apart from the advisory lock on a descriptor, no state is kept
 * between calls.
 */
#include "platform/path_parts.h"
#include "platform/posix/file_rules.h"

#include <cerrno>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/posix/errno_map.h"
#include "platform/text.h"

namespace platform::posix {

bool IsReadOnlyMode(mode_t mode) { return (mode & S_IWUSR) == 0; }

bool IsReadOnlyFile(const std::string& hostPath) {
  struct stat st;
  if (::stat(hostPath.c_str(), &st) != 0) return false;
  return !S_ISDIR(st.st_mode) && IsReadOnlyMode(st.st_mode);
}

bool RunsAsProgram(const std::string& name) {
  if (name.size() < 4) return false;
  std::string ext = ToLowerAscii(name.substr(name.size() - 4));
  return ext == ".exe" || ext == ".com" || ext == ".bat";
}

mode_t NewFileMode(const std::string& name) { return RunsAsProgram(name) ? 0755 : 0644; }

DWORD MissingFileError(const std::string& hostPath) {
  const std::string parent = FolderOf(hostPath, '/');
  if (parent.empty()) return ERROR_FILE_NOT_FOUND;  // relative to the current folder
  struct stat st;
  if (::stat(parent.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) return ERROR_FILE_NOT_FOUND;
  return ERROR_PATH_NOT_FOUND;
}

// errno is taken first because the stat in MissingFileError may overwrite it.
bool FailFromErrnoFor(const std::string& hostPath) {
  int err = errno;
  if (err == ENOENT) return Fail(MissingFileError(hostPath));
  return Fail(Win32FromErrno(err));
}

void HoldWithoutDeleteSharing(int fd) { ::flock(fd, LOCK_SH | LOCK_NB); }

// An exclusive lock cannot be had while another open description holds the shared one, even within
// this process. O_NONBLOCK keeps open from waiting on a FIFO, and LOCK_NB keeps the probe from
// waiting for the holder.
bool IsHeldWithoutDeleteSharing(const std::string& hostPath) {
  const int fd = ::open(hostPath.c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return false;
  const bool held = ::flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
  ::close(fd);  // releases the probe's own lock
  return held;
}

}  // namespace platform::posix
