// ServeDevice: a control device's socket in devices/, answering one request per connection.
#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fmt/printf.h>

#include "platform/device.h"
#include "platform/machine.h"
#include "platform/posix/device_socket.h"
#include "platform/posix/errno_map.h"

namespace platform {

namespace {

// How often a server waiting for requests looks at its stop condition.
constexpr int kStopCheckMilliseconds = 100;

class Descriptor {
 public:
  explicit Descriptor(int fd = -1) : fd_(fd) {}
  ~Descriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  int get() const { return fd_; }

 private:
  int fd_;
};

bool MakeFolder(const std::string& folder, std::string& error) {
  if (::mkdir(folder.c_str(), 0755) == 0 || errno == EEXIST) return true;
  error = fmt::sprintf("cannot create the folder %s: %s", folder, std::strerror(errno));
  return false;
}

// Reads one request; false for a client that went away or sent nonsense.
bool ReadRequest(int fd, DWORD& code, std::vector<uint8_t>& input, DWORD& outputSize) {
  uint8_t header[8];
  if (!posix::ReceiveAll(fd, header, sizeof header)) return false;
  code = posix::GetU32(header);
  const uint32_t length = posix::GetU32(header + 4);
  if (length > posix::kDeviceMaxTransfer) return false;
  input.resize(length);
  if (length > 0 && !posix::ReceiveAll(fd, input.data(), length)) return false;
  uint8_t size[4];
  if (!posix::ReceiveAll(fd, size, sizeof size)) return false;
  outputSize = posix::GetU32(size);
  return true;
}

// Answers one connection; true when a request came in, whether or not its client was still
// there to take the answer.
bool ServeConnection(int fd, DeviceAnswer answer, void* context) {
  posix::SetDeviceTimeouts(fd);
  DWORD code = 0;
  DWORD outputSize = 0;
  std::vector<uint8_t> input;
  if (!ReadRequest(fd, code, input, outputSize)) return false;

  std::vector<uint8_t> reply;
  if (outputSize > posix::kDeviceMaxTransfer) {
    posix::PutU32(reply, ERROR_INVALID_PARAMETER);
    posix::PutU32(reply, 0);
  } else {
    SetLastError(ERROR_SUCCESS);
    std::vector<uint8_t> output = answer(code, input, outputSize, context);
    const DWORD status = GetLastError();
    if (status != ERROR_SUCCESS) output.clear();
    if (output.size() > outputSize) output.resize(outputSize);
    posix::PutU32(reply, status);
    posix::PutU32(reply, static_cast<uint32_t>(output.size()));
    reply.insert(reply.end(), output.begin(), output.end());
  }
  posix::SendAll(fd, reply.data(), reply.size());
  return true;
}

}  // namespace

bool ServeDevice(const std::string& name, DeviceAnswer answer, void* context, bool once,
                 std::string& error, DeviceStop stop) {
  std::string fileName;
  if (!posix::DeviceFileName(name, true, fileName)) {
    error = fmt::sprintf("\"%s\" is not a device name", name);
    return false;
  }
  if (!EnsureMachine(error)) return posix::Fail(ERROR_PATH_NOT_FOUND);
  const std::string devices = posix::DevicesFolder();
  // The lock and the socket being set up stay out of devices/, where an entry means a device
  // that answers.
  const std::string staging = MachineRoot() + "/objects";
  if (!MakeFolder(devices, error) || !MakeFolder(staging, error)) return false;

  const std::string lockPath = staging + "/.device-" + fileName + ".lock";
  Descriptor lock(::open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644));
  if (lock.get() < 0) {
    error = fmt::sprintf("cannot open %s: %s", lockPath, std::strerror(errno));
    return false;
  }
  if (::flock(lock.get(), LOCK_EX | LOCK_NB) != 0) {
    error = fmt::sprintf("the device \\\\.\\%s is already being served", fileName);
    return false;
  }

  // With the lock held, a socket left in devices/ belongs to a server that is gone.
  const std::string socketPath = devices + "/" + fileName;
  struct stat st;
  if (::lstat(socketPath.c_str(), &st) == 0) {
    if (!S_ISSOCK(st.st_mode)) {
      error = fmt::sprintf("%s is in the way of the device: it is not a socket", socketPath);
      return false;
    }
    ::unlink(socketPath.c_str());
  }
  const std::string stagePath = ".device-" + fileName + ".socket";
  ::unlink((staging + "/" + stagePath).c_str());

  Descriptor listener(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
  posix::SocketAddress address(staging, stagePath);
  if (listener.get() < 0 || !address.Valid() ||
      ::bind(listener.get(), address.Get(), address.Length()) != 0 ||
      ::listen(listener.get(), 16) != 0 ||
      ::rename((staging + "/" + stagePath).c_str(), socketPath.c_str()) != 0) {
    error = fmt::sprintf("cannot set up the device socket %s: %s", socketPath,
                         std::strerror(errno));
    ::unlink((staging + "/" + stagePath).c_str());
    return false;
  }
  struct stat ours;
  const bool known = ::lstat(socketPath.c_str(), &ours) == 0;

  bool ok = true;
  while (!(stop && stop(context))) {
    pollfd waiting{listener.get(), POLLIN, 0};
    const int ready = ::poll(&waiting, 1, kStopCheckMilliseconds);
    if (ready < 0 && errno != EINTR) {
      error = fmt::sprintf("the device \\\\.\\%s stopped: %s", fileName, std::strerror(errno));
      ok = false;
      break;
    }
    if (ready <= 0) continue;
    Descriptor connection(::accept4(listener.get(), nullptr, nullptr, SOCK_CLOEXEC));
    if (connection.get() < 0) continue;
    if (ServeConnection(connection.get(), answer, context) && once) break;
  }

  // Remove the socket only while it is still the one this server made.
  if (known && ::lstat(socketPath.c_str(), &st) == 0 && st.st_ino == ours.st_ino &&
      st.st_dev == ours.st_dev)
    ::unlink(socketPath.c_str());
  return ok;
}

}  // namespace platform
