#pragma once
// The sockets behind control devices (internal to platform/posix): where they live and the
// framing of one request and its answer.
//   request: u32 code, u32 input length, input bytes, u32 output size
//   answer:  u32 status (a Windows error code, 0 for success), u32 length, bytes
// All numbers little-endian.
#include <cstdint>
#include <string>
#include <vector>

#include <sys/socket.h>
#include <sys/un.h>

#include "platform/errors.h"

namespace platform::posix {

// Longest input and output a request may carry.
constexpr uint32_t kDeviceMaxTransfer = 1u << 20;
// How long either side waits for the other before giving up.
constexpr int kDeviceTimeoutSeconds = 10;

// "\\.\NAME" (or, for the server, "NAME") -> the socket's file name in devices/ (device names
// ignore letter case, as on Windows). False with ERROR_INVALID_NAME for anything else.
bool DeviceFileName(const std::string& deviceName, bool allowBareName, std::string& fileName);
std::string DevicesFolder();

// A socket address for a path of any length: long paths go through an open descriptor of their
// folder ("/proc/self/fd/N/name"), as sun_path holds only 108 bytes.
class SocketAddress {
 public:
  SocketAddress(const std::string& folder, const std::string& name);
  ~SocketAddress();
  SocketAddress(const SocketAddress&) = delete;
  SocketAddress& operator=(const SocketAddress&) = delete;
  bool Valid() const { return valid_; }
  const sockaddr* Get() const { return reinterpret_cast<const sockaddr*>(&address_); }
  socklen_t Length() const { return sizeof address_; }

 private:
  sockaddr_un address_{};
  int folderFd_ = -1;
  bool valid_ = false;
};

// Send and receive time-outs on a connected socket.
void SetDeviceTimeouts(int fd);
// Whole buffers; false with errno set (EPIPE-like end of stream gives ECONNRESET).
bool SendAll(int fd, const void* data, size_t size);
bool ReceiveAll(int fd, void* data, size_t size);

void PutU32(std::vector<uint8_t>& out, uint32_t value);
uint32_t GetU32(const uint8_t* data);

}  // namespace platform::posix
