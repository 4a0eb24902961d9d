#pragma once
// Reading and writing whole buffers through a descriptor, retried when a signal interrupts a call
// (internal to platform/posix). Failures return false with errno as the call left it.
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include <sys/types.h>

namespace platform::posix {

// Calls call() again for as long as it fails with EINTR; returns its last result.
template <typename Call>
auto RetryOnInterrupt(Call call) {
  decltype(call()) result;
  do {
    result = call();
  } while (result == -1 && errno == EINTR);
  return result;
}

// Runs step(done, want) until size bytes have moved or step returns 0 (the end of the data);
// step returns what one read/write/send/recv returns. done is what moved, also on failure.
template <typename Step>
bool MoveBytes(size_t size, size_t& done, Step step) {
  // One call never moves more than this, whatever the kernel accepts.
  constexpr size_t kMaxCall = size_t{1} << 30;
  done = 0;
  while (done < size) {
    const size_t want = size - done < kMaxCall ? size - done : kMaxCall;
    const ssize_t n = RetryOnInterrupt([&] { return step(done, want); });
    if (n < 0) return false;
    if (n == 0) break;
    done += static_cast<size_t>(n);
  }
  return true;
}

// All size bytes, or false (errno EIO when the descriptor took nothing).
bool WriteAll(int fd, const void* data, size_t size);
// Up to size bytes from the current position (fewer at the end of the file).
bool ReadUpTo(int fd, void* buffer, size_t size, size_t& read);
// Up to size bytes from offset (fewer at the end of the file); the position is not moved.
bool ReadUpToAt(int fd, uint64_t offset, void* buffer, size_t size, size_t& read);
// Everything from the current position to the end, appended to data (false with EFBIG beyond
// limit bytes).
bool ReadToEnd(int fd, std::vector<uint8_t>& data, size_t limit = SIZE_MAX);
bool ReadToEnd(int fd, std::string& data, size_t limit = SIZE_MAX);

}  // namespace platform::posix
