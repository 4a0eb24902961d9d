/*
 * Supplies what both ends of a device connection share: turning a device name into a socket file
 * name, building the socket address, and sending and receiving exact byte counts. Client and
 * server derive the name through the same function, so they meet at the same entry in devices/.
 * SendAll and ReceiveAll report failure through errno, while DeviceFileName sets the last error.
 */
#include "platform/posix/descriptor_io.h"
#include "platform/posix/device_socket.h"

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/time.h>
#include <unistd.h>

#include <fmt/format.h>

#include "platform/machine.h"
#include "platform/posix/errno_map.h"
#include "platform/posix/object_names.h"
#include "platform/text.h"

namespace platform::posix {

bool DeviceFileName(const std::string& deviceName, bool allowBareName, std::string& fileName) {
  static const std::string kDevicePrefix = "\\\\.\\";
  std::string name;
  if (deviceName.compare(0, kDevicePrefix.size(), kDevicePrefix) == 0)
    name = deviceName.substr(kDevicePrefix.size());
  else if (allowBareName)
    name = deviceName;
  else
    return Fail(ERROR_INVALID_NAME);
  // A separator is refused so that the name stays a single entry and cannot lead out of the
  // folder.
  if (name.empty() || name.find_first_of("\\/") != std::string::npos)
    return Fail(ERROR_INVALID_NAME);
  std::string upper = name;
  // Only ASCII letters are folded: "\\.\echo" and "\\.\Echo" both become "ECHO" before the file
  // name is made.
  for (char& c : upper)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  fileName = ObjectFileName(upper);
  return true;
}

std::string DevicesFolder() { return MachineRoot() + "/devices"; }

SocketAddress::SocketAddress(const std::string& folder, const std::string& name) {
  address_.sun_family = AF_UNIX;
  std::string path = folder + "/" + name;
  // A path as long as sun_path is already too long, as the terminating NUL needs a byte as well.
  if (path.size() >= sizeof address_.sun_path) {
    folderFd_ = ::open(folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (folderFd_ < 0) return;
    // The address refers to this process's open descriptor, so the object must outlive the bind or
    // connect that uses it. A name too long even for this form leaves valid_ false.
    path = fmt::format("/proc/self/fd/{}/{}", folderFd_, name);
    if (path.size() >= sizeof address_.sun_path) return;
  }
  std::memcpy(address_.sun_path, path.c_str(), path.size() + 1);
  valid_ = true;
}

SocketAddress::~SocketAddress() {
  if (folderFd_ >= 0) ::close(folderFd_);
}

void SetDeviceTimeouts(int fd) {
  timeval limit{};
  limit.tv_sec = kDeviceTimeoutSeconds;
  ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
  ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit);
}

bool SendAll(int fd, const void* data, size_t size) {
  const auto* p = static_cast<const uint8_t*>(data);
  size_t done = 0;
  // MSG_NOSIGNAL turns a closed peer into an EPIPE error; without it SIGPIPE would by default end
  // the process.
  return MoveBytes(size, done,
                   [&](size_t at, size_t want) { return ::send(fd, p + at, want, MSG_NOSIGNAL); }) &&
         done == size;
}

bool ReceiveAll(int fd, void* data, size_t size) {
  auto* p = static_cast<uint8_t*>(data);
  size_t done = 0;
  if (!MoveBytes(size, done, [&](size_t at, size_t want) { return ::recv(fd, p + at, want, 0); }))
    return false;
  if (done < size) errno = ECONNRESET;  // the peer closed before all came
  return done == size;
}

void PutU32(std::vector<uint8_t>& out, uint32_t value) {
  // Lowest byte first: 0x0022214B goes out as 4B 21 22 00.
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

uint32_t GetU32(const uint8_t* data) {
  // The casts come before the shifts, so a top byte of 0x80 or more is not shifted into the sign
  // bit of an int.
  return static_cast<uint32_t>(data[0]) | (static_cast<uint32_t>(data[1]) << 8) |
         (static_cast<uint32_t>(data[2]) << 16) | (static_cast<uint32_t>(data[3]) << 24);
}

}  // namespace platform::posix
