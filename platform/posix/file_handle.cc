#include "platform/file_handle.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <mutex>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/path_parts.h"
#include "platform/paths.h"
#include "platform/posix/descriptor_io.h"
#include "platform/posix/errno_map.h"
#include "platform/posix/file_rules.h"

namespace platform {

namespace {

using posix::Fail;
using posix::FailFromErrno;

size_t PageSize() {
  static const size_t size = static_cast<size_t>(::sysconf(_SC_PAGESIZE));
  return size;
}

// Views alive in this process. Writing out of one of them releases the pages already written,
// so that a record of a gigabyte never sits in memory whole while it is copied to its file.
std::mutex g_viewsLock;
std::vector<std::pair<uintptr_t, size_t>> g_views;  // base, length of each mapping

void RegisterView(void* base, size_t length) {
  std::lock_guard<std::mutex> lock(g_viewsLock);
  g_views.emplace_back(reinterpret_cast<uintptr_t>(base), length);
}

void UnregisterView(void* base) {
  std::lock_guard<std::mutex> lock(g_viewsLock);
  auto it = std::find_if(g_views.begin(), g_views.end(), [base](const auto& v) {
    return v.first == reinterpret_cast<uintptr_t>(base);
  });
  if (it != g_views.end()) g_views.erase(it);
}

bool InsideView(const void* data, size_t size) {
  uintptr_t begin = reinterpret_cast<uintptr_t>(data);
  std::lock_guard<std::mutex> lock(g_viewsLock);
  for (const auto& [base, length] : g_views) {
    if (begin >= base && size <= length && begin - base <= length - size) return true;
  }
  return false;
}

bool WriteAll(int fd, const uint8_t* p, size_t size) {
  if (posix::WriteAll(fd, p, size)) return true;
  return errno == EIO ? Fail(ERROR_WRITE_FAULT) : FailFromErrno();
}

constexpr size_t kReleaseChunk = 8u << 20;

// Writes a mapped range in chunks and drops each written chunk's pages from this process.
// The mappings are private and read-only, so dropping only means reading again from the file.
bool WriteFromView(int fd, const uint8_t* p, size_t size) {
  const uintptr_t pageMask = ~(static_cast<uintptr_t>(PageSize()) - 1);
  while (size > 0) {
    size_t chunk = std::min(size, kReleaseChunk);
    if (!WriteAll(fd, p, chunk)) return false;
    uintptr_t from = reinterpret_cast<uintptr_t>(p) & pageMask;
    uintptr_t to = (reinterpret_cast<uintptr_t>(p) + chunk) & pageMask;
    if (to > from) ::madvise(reinterpret_cast<void*>(from), to - from, MADV_DONTNEED);
    p += chunk;
    size -= chunk;
  }
  return true;
}

// Reserves the blocks of length bytes appended at the end of the file, so that the file system
// allocates them in one go rather than as the pages arrive (on ext4 a fifth of a large copy's
// time, more where the source is not aligned to the destination's pages). Only a hint: any
// refusal (no room, a file system without it, a position short of the end) changes nothing.
// Gives at, where the reservation starts, or -1 when nothing was reserved.
off_t ReserveTail(int fd, off_t at, uint64_t length) {
  constexpr uint64_t kReserveFrom = 1u << 20;
  if (length < kReserveFrom) return -1;
  struct stat st;
  if (::fstat(fd, &st) != 0 || st.st_size != at) return -1;
  const int saved = errno;
  if (::fallocate(fd, 0, at, static_cast<off_t>(length)) == 0) return at;
  errno = saved;
  return -1;
}

}  // namespace

// ---- MappedView ----

MappedView::~MappedView() {
  if (base_) {
    UnregisterView(base_);
    ::munmap(base_, length_);
  }
  base_ = nullptr;
  length_ = 0;
  data_ = nullptr;
  size_ = 0;
}

// ---- File ----

void File::Close() {
  if (handle_ >= 0) ::close(handle_);
  handle_ = -1;
  openSize_ = 0;
}

// open's answer for a folder, and for a FIFO or socket opened for writing with nobody reading.
static bool NotAFile(int err) { return err == EISDIR || err == ENXIO; }

bool File::Open(const std::string& path, DWORD access, DWORD share, Disposition disposition,
                DWORD flags) {
  Close();
  std::string host;
  if (!TranslatePath(path, host)) return false;  // last error set by the translation
  if (host.empty()) return Fail(ERROR_PATH_NOT_FOUND);

  const bool wantRead = (access & GENERIC_READ) != 0;
  const bool wantWrite = (access & GENERIC_WRITE) != 0;
  if (!wantRead && !wantWrite) return Fail(ERROR_INVALID_PARAMETER);
  const bool truncate =
      disposition == Disposition::CreateAlways || disposition == Disposition::TruncateExisting;
  if (disposition == Disposition::TruncateExisting && !wantWrite) return Fail(ERROR_INVALID_PARAMETER);

  const bool ownerOnly = (flags & FILE_FLAG_OWNER_ONLY) != 0;
  const mode_t mode = ownerOnly ? 0600 : posix::NewFileMode(BaseName(host, '/'));
  // O_NONBLOCK: opening a FIFO must not wait for its other end; anything but a file is refused.
  const int base = O_CLOEXEC | O_NONBLOCK |
                   (wantRead && wantWrite ? O_RDWR : wantWrite ? O_WRONLY : O_RDONLY);
  // Never O_TRUNC: a read-only file must refuse before it loses its content.
  const bool mayCreate = disposition == Disposition::CreateNew ||
                         disposition == Disposition::CreateAlways ||
                         disposition == Disposition::OpenAlways;
  bool existed = true;
  uint64_t size = 0;
  int fd = -1;
  if (mayCreate) {
    fd = ::open(host.c_str(), base | O_CREAT | O_EXCL, mode);
    if (fd >= 0) {
      existed = false;
    } else if (errno != EEXIST) {
      return NotAFile(errno) ? Fail(ERROR_ACCESS_DENIED) : posix::FailFromErrnoFor(host);
    } else if (disposition == Disposition::CreateNew) {
      return Fail(ERROR_FILE_EXISTS);
    }
  }
  if (fd < 0) {
    fd = ::open(host.c_str(), base, mode);
    if (fd < 0) return NotAFile(errno) ? Fail(ERROR_ACCESS_DENIED) : posix::FailFromErrnoFor(host);
  }
  auto refuse = [fd](DWORD code) {
    ::close(fd);
    return Fail(code);
  };
  // A file this call created is a new, empty, writable one: nothing to check.
  if (existed) {
    struct stat st;
    if (::fstat(fd, &st) != 0) return refuse(posix::Win32FromErrno(errno));
    // A folder, a FIFO, a device or a socket is no file to read or write.
    if (!S_ISREG(st.st_mode)) return refuse(ERROR_ACCESS_DENIED);
    // Windows refuses to write to a read-only file, whoever asks (root included).
    if (wantWrite && posix::IsReadOnlyMode(st.st_mode)) return refuse(ERROR_ACCESS_DENIED);
    if (truncate && st.st_size > 0 && ::ftruncate(fd, 0) != 0)
      return refuse(posix::Win32FromErrno(errno));
    size = truncate ? 0 : static_cast<uint64_t>(st.st_size);
  }
  if (ownerOnly && ::fchmod(fd, 0600) != 0) return refuse(posix::Win32FromErrno(errno));
  // O_NONBLOCK stays: what is open now is a file, whose reads and writes it does not change.
  handle_ = fd;
  openSize_ = size;
  // CreateAlways and OpenAlways tell the caller that the file was there.
  SetLastError(existed && (disposition == Disposition::CreateAlways ||
                           disposition == Disposition::OpenAlways)
                   ? ERROR_ALREADY_EXISTS
                   : ERROR_SUCCESS);
  return true;
}

bool File::Read(void* buffer, size_t size, size_t& read) {
  read = 0;
  if (handle_ < 0) return Fail(ERROR_INVALID_HANDLE);
  return posix::ReadUpTo(handle_, buffer, size, read) || FailFromErrno();
}

bool File::ReadAt(uint64_t offset, void* buffer, size_t size, size_t& read) {
  read = 0;
  if (handle_ < 0) return Fail(ERROR_INVALID_HANDLE);
  if (offset > static_cast<uint64_t>(INT64_MAX)) return Fail(ERROR_NEGATIVE_SEEK);
  return posix::ReadUpToAt(handle_, offset, buffer, size, read) || FailFromErrno();
}

bool File::Write(const void* data, size_t size) {
  if (handle_ < 0) return Fail(ERROR_INVALID_HANDLE);
  const uint8_t* p = static_cast<const uint8_t*>(data);
  if (size > kReleaseChunk && InsideView(p, size)) return WriteFromView(handle_, p, size);
  return WriteAll(handle_, p, size);
}

bool File::Seek(uint64_t offset) {
  if (handle_ < 0) return Fail(ERROR_INVALID_HANDLE);
  if (offset > static_cast<uint64_t>(INT64_MAX)) return Fail(ERROR_NEGATIVE_SEEK);
  if (::lseek(handle_, static_cast<off_t>(offset), SEEK_SET) < 0) return FailFromErrno();
  return true;
}

bool File::Position(uint64_t& offset) {
  if (handle_ < 0) return Fail(ERROR_INVALID_HANDLE);
  off_t at = ::lseek(handle_, 0, SEEK_CUR);
  if (at < 0) return FailFromErrno();
  offset = static_cast<uint64_t>(at);
  return true;
}

bool File::Size(uint64_t& size) {
  if (handle_ < 0) return Fail(ERROR_INVALID_HANDLE);
  struct stat st;
  if (::fstat(handle_, &st) != 0) return FailFromErrno();
  size = static_cast<uint64_t>(st.st_size);
  return true;
}

bool File::Flush() {
  if (handle_ < 0) return Fail(ERROR_INVALID_HANDLE);
  if (::fsync(handle_) != 0 && errno != EINVAL && errno != EROFS) return FailFromErrno();
  return true;
}

bool File::CopyFrom(File& source, uint64_t sourceOffset, uint64_t length,
                    void (*progress)(uint64_t done, void* context), void* context) {
  if (handle_ < 0 || source.handle_ < 0) return Fail(ERROR_INVALID_HANDLE);
  if (sourceOffset > static_cast<uint64_t>(INT64_MAX) || length > static_cast<uint64_t>(INT64_MAX) - sourceOffset)
    return Fail(ERROR_INVALID_PARAMETER);
  const off_t position = ::lseek(handle_, 0, SEEK_CUR);
  if (position < 0) return FailFromErrno();
  const off_t reserved = ReserveTail(handle_, position, length);
  // A failed copy leaves the file as long as what was written (its position), as it would
  // without the blocks reserved ahead.
  auto fail = [&](bool result) {
    const int saved = errno;
    const off_t written = reserved >= 0 ? ::lseek(handle_, 0, SEEK_CUR) : -1;
    if (written >= 0 && ::ftruncate(handle_, written) != 0) {
      // the copy's own error is the one to report
    }
    errno = saved;
    return result;
  };
  // The kernel copies file to file (and may share blocks) where source and target fall alike
  // within a page; elsewhere it copies each page in two pieces, and reading into a buffer and
  // writing it out takes a third less time.
  const uint64_t page = PageSize();
  bool kernelCopy = sourceOffset % page == static_cast<uint64_t>(position) % page;
  // Chunks (and progress reports) lively enough for a progress bar, large enough to cost
  // nothing.
  constexpr uint64_t kKernelChunk = 64u << 20;
  // Written in small pieces: a larger write makes the page cache take large pages, whose
  // allocation at times costs more than the whole copy.
  constexpr size_t kBuffer = 256u << 10;
  constexpr size_t kWrite = 64u << 10;
  uint64_t done = 0, reported = 0;
  loff_t in = static_cast<loff_t>(sourceOffset);
  std::vector<uint8_t> buffer;
  while (done < length) {
    ssize_t n = 0;
    if (kernelCopy) {
      const size_t want = static_cast<size_t>(std::min(length - done, kKernelChunk));
      n = posix::RetryOnInterrupt([&] { return ::copy_file_range(source.handle_, &in, handle_, nullptr, want, 0); });
      if (n < 0 && (errno == EXDEV || errno == EINVAL || errno == ENOSYS || errno == EOPNOTSUPP ||
                    errno == EBADF)) {
        // Not between these two files (other file systems, the same file): copy by hand.
        kernelCopy = false;
        continue;
      }
      if (n < 0) return fail(FailFromErrno());
    } else {
      if (buffer.empty()) buffer.resize(kBuffer);
      const size_t want = static_cast<size_t>(std::min<uint64_t>(length - done, buffer.size()));
      n = posix::RetryOnInterrupt([&] { return ::pread(source.handle_, buffer.data(), want, in); });
      if (n < 0) return fail(FailFromErrno());
      for (size_t at = 0; at < static_cast<size_t>(n); at += kWrite) {
        if (!WriteAll(handle_, buffer.data() + at, std::min(kWrite, static_cast<size_t>(n) - at)))
          return fail(false);
      }
      in += n;
    }
    if (n == 0) return fail(Fail(ERROR_HANDLE_EOF));  // the source ended before length bytes
    done += static_cast<uint64_t>(n);
    if (progress && (done - reported >= kKernelChunk || done == length)) {
      reported = done;
      progress(done, context);
    }
  }
  return true;
}

bool File::IsSameFileAs(const std::string& path) const {
  std::string host;
  struct stat mine {}, other {};
  if (handle_ < 0 || !TranslatePath(path, host)) return false;
  if (::fstat(handle_, &mine) != 0 || ::stat(host.c_str(), &other) != 0) return false;
  return mine.st_dev == other.st_dev && mine.st_ino == other.st_ino;
}

bool File::Map(uint64_t offset, size_t length, MappedView& view) {
  view = MappedView();
  if (handle_ < 0) return Fail(ERROR_INVALID_HANDLE);
  uint64_t fileSize = 0;
  if (!Size(fileSize)) return false;
  // Pages past the end of the file would fault on access: refuse them here.
  if (offset > fileSize || length > fileSize - offset) return Fail(ERROR_HANDLE_EOF);
  if (length == 0) return true;
  uint64_t lead = offset % PageSize();
  size_t mapLength = length + static_cast<size_t>(lead);
  void* base = ::mmap(nullptr, mapLength, PROT_READ, MAP_PRIVATE, handle_,
                      static_cast<off_t>(offset - lead));
  if (base == MAP_FAILED) return FailFromErrno();
  if (mapLength > kReleaseChunk) ::madvise(base, mapLength, MADV_SEQUENTIAL);
  RegisterView(base, mapLength);
  view.base_ = base;
  view.length_ = mapLength;
  view.data_ = static_cast<const uint8_t*>(base) + lead;
  view.size_ = length;
  return true;
}

}  // namespace platform
