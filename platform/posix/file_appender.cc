// The setup log's file, opened once for appending and kept open for the run.
#include <cerrno>
#include <string>

#include <sys/stat.h>
#include <unistd.h>

#include "platform/files.h"
#include "platform/machine.h"
#include "platform/posix/append_open.h"
#include "platform/posix/descriptor_io.h"
#include "platform/posix/errno_map.h"
#include "platform/posix/file_rules.h"

namespace platform {

namespace {

// Whether the file's last byte is something other than a line feed.
bool EndsInsideALine(int fd, off_t size) {
  char last = '\n';
  size_t read = 0;
  return size > 0 && posix::ReadUpToAt(fd, static_cast<uint64_t>(size - 1), &last, 1, read) &&
         read == 1 && last != '\n';
}

}  // namespace

FileAppender::~FileAppender() { Close(); }

void FileAppender::Close() {
  if (handle_ >= 0) ::close(handle_);
  handle_ = -1;
}

bool FileAppender::Append(const void* data, size_t size) {
  if (handle_ >= 0 && root_ != MachineRoot()) Close();
  // One look at the file a row: whether it was deleted, and where the row starts.
  struct stat st;
  bool looked = handle_ >= 0 && ::fstat(handle_, &st) == 0;
  if (looked && st.st_nlink == 0) {
    // Deleted under us: what follows goes to a new file where the old one was.
    deleted_ = true;
    Close();
  }
  if (handle_ < 0) {
    const int fd = posix::OpenForAppending(path_);
    if (fd < 0) return false;
    handle_ = fd;
    posix::HoldWithoutDeleteSharing(fd);  // as Windows opens it: no delete sharing
    root_ = MachineRoot();
    looked = ::fstat(fd, &st) == 0;
    endsInLine_ = looked && EndsInsideALine(fd, st.st_size);
  }
  if (!looked && ::fstat(handle_, &st) != 0) {
    const int err = errno;
    Close();
    return posix::Fail(posix::Win32FromErrno(err));
  }
  const off_t start = st.st_size;
  std::string joined;
  if (endsInLine_ && !lineBreak_.empty()) {
    joined.reserve(lineBreak_.size() + size);
    joined.assign(lineBreak_).append(static_cast<const char*>(data), size);
    data = joined.data();
    size = joined.size();
  }
  // One write for the whole row while the file takes it all; a part of it is taken back.
  if (!posix::WriteAll(handle_, data, size)) {
    const int err = errno;
    // Should the part that went in stay, the next opening finds the file inside a line.
    posix::RetryOnInterrupt([&] { return ::ftruncate(handle_, start); });
    Close();  // the next row opens the file again
    return posix::Fail(posix::Win32FromErrno(err));
  }
  if (size > 0) endsInLine_ = static_cast<const char*>(data)[size - 1] != '\n';
  return true;
}

}  // namespace platform
