/*
 * Moves whole buffers through a descriptor on top of MoveBytes, so that short transfers are
 * continued and interrupted calls repeated. Reading to the end has no size to count down, so it
 * loops over a fixed buffer until a read returns 0.
 */
#include "platform/posix/descriptor_io.h"

#include <unistd.h>

namespace platform::posix {

namespace {

template <typename Bytes>
bool AppendToEnd(int fd, Bytes& data, size_t limit) {
  char buffer[65536];
  for (;;) {
    const ssize_t n = RetryOnInterrupt([&] { return ::read(fd, buffer, sizeof buffer); });
    if (n < 0) return false;
    if (n == 0) return true;
    // data must not come in longer than limit, or the subtraction wraps. With limit 9 and empty
    // data, a read of 10 bytes fails before any of them is appended.
    if (static_cast<size_t>(n) > limit - data.size()) {
      errno = EFBIG;
      return false;
    }
    data.insert(data.end(), buffer, buffer + n);
  }
}

}  // namespace

bool WriteAll(int fd, const void* data, size_t size) {
  const auto* p = static_cast<const uint8_t*>(data);
  size_t done = 0;
  if (!MoveBytes(size, done, [&](size_t at, size_t want) { return ::write(fd, p + at, want); }))
    return false;
  // A write that returns 0 sets no errno, so one is supplied for the caller.
  if (done < size) errno = EIO;
  return done == size;
}

bool ReadUpTo(int fd, void* buffer, size_t size, size_t& read) {
  auto* p = static_cast<uint8_t*>(buffer);
  return MoveBytes(size, read, [&](size_t at, size_t want) { return ::read(fd, p + at, want); });
}

bool ReadUpToAt(int fd, uint64_t offset, void* buffer, size_t size, size_t& read) {
  auto* p = static_cast<uint8_t*>(buffer);
  return MoveBytes(size, read, [&](size_t at, size_t want) {
    // pread takes an absolute offset, so each further call adds what has already moved.
    return ::pread(fd, p + at, want, static_cast<off_t>(offset + at));
  });
}

bool ReadToEnd(int fd, std::vector<uint8_t>& data, size_t limit) {
  return AppendToEnd(fd, data, limit);
}

bool ReadToEnd(int fd, std::string& data, size_t limit) { return AppendToEnd(fd, data, limit); }

}  // namespace platform::posix
