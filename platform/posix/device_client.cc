// DeviceIoControl on a control device served through a socket in devices/.
#include <cerrno>
#include <string>
#include <vector>

#include <sys/socket.h>
#include <unistd.h>

#include "platform/device.h"
#include "platform/posix/device_socket.h"
#include "platform/posix/errno_map.h"

namespace platform {

namespace {

class Socket {
 public:
  // When socket() fails, fd stays -1: the caller has to test it, and the destructor then closes
  // nothing.
  Socket() : fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0)) {}
  ~Socket() {
    if (fd >= 0) ::close(fd);
  }
  // A copy would close the same descriptor twice.
  Socket(const Socket&) = delete;
  Socket& operator=(const Socket&) = delete;
  int fd;
};

// A device that stopped answering, or went away in the middle of a request.
bool FailTransfer() {
  // An expired socket time-out shows up as EAGAIN. errno must still be the one the failed transfer
  // left, so nothing may run between the two.
  if (errno == EAGAIN || errno == EWOULDBLOCK) return posix::Fail(ERROR_SEM_TIMEOUT);
  return posix::Fail(ERROR_GEN_FAILURE);
}

}  // namespace

bool DeviceIoControl(const std::string& deviceName, DWORD controlCode,
                     const std::vector<uint8_t>& input, DWORD outputSize,
                     std::vector<uint8_t>& output) {
  std::string fileName;
  if (!posix::DeviceFileName(deviceName, false, fileName)) return false;
  // Both sizes are checked before connecting, which also makes the later cast of input.size() to
  // 32 bits lossless.
  if (input.size() > posix::kDeviceMaxTransfer || outputSize > posix::kDeviceMaxTransfer)
    return posix::Fail(ERROR_INVALID_PARAMETER);

  posix::SocketAddress address(posix::DevicesFolder(), fileName);
  if (!address.Valid()) return posix::Fail(ERROR_FILE_NOT_FOUND);
  Socket socket;
  if (socket.fd < 0) return posix::FailFromErrno();
  // Set before connect, because the send time-out also limits a connect that waits for room in the
  // listener's queue; that case comes back as EAGAIN below.
  posix::SetDeviceTimeouts(socket.fd);
  if (::connect(socket.fd, address.Get(), address.Length()) != 0) {
    // No socket, or nobody listening on it: no such device, as on Windows.
    if (errno == ENOENT || errno == ECONNREFUSED || errno == ENOTDIR || errno == ENOTSOCK)
      return posix::Fail(ERROR_FILE_NOT_FOUND);
    if (errno == EAGAIN || errno == ETIMEDOUT) return posix::Fail(ERROR_SEM_TIMEOUT);
    return posix::FailFromErrno();
  }

  std::vector<uint8_t> request;
  posix::PutU32(request, controlCode);
  posix::PutU32(request, static_cast<uint32_t>(input.size()));
  request.insert(request.end(), input.begin(), input.end());
  posix::PutU32(request, outputSize);
  // The server reads the whole request, output size included, before it answers, so everything
  // goes out first.
  if (!posix::SendAll(socket.fd, request.data(), request.size())) return FailTransfer();

  uint8_t header[8];
  if (!posix::ReceiveAll(socket.fd, header, sizeof header)) return FailTransfer();
  const DWORD status = posix::GetU32(header);
  const uint32_t length = posix::GetU32(header + 4);
  // The server's status becomes the caller's last error, and whatever follows the header is left
  // unread.
  if (status != ERROR_SUCCESS) return posix::Fail(status);
  // Tested before the buffer is allocated, so a received length never asks for more memory than
  // the caller's output size.
  if (length > outputSize) return posix::Fail(ERROR_INVALID_DATA);
  std::vector<uint8_t> answer(length);
  if (length > 0 && !posix::ReceiveAll(socket.fd, answer.data(), length)) return FailTransfer();
  // output is replaced only here, so a failed call leaves the caller's old contents in place.
  output = std::move(answer);
  SetLastError(ERROR_SUCCESS);
  return true;
}

}  // namespace platform
