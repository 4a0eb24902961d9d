#include "platform/objects.h"

#include <cerrno>
#include <string>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/machine.h"
#include "platform/paths.h"
#include "platform/posix/descriptor_io.h"
#include "platform/posix/errno_map.h"
#include "platform/posix/object_names.h"
#include "platform/text.h"

// A name's file under objects/ holds two bytes: the kind ('M' or 'E') and, for events, the state
// ('1' signalled). Every holder keeps a shared flock on it; the name exists while one is held.
// Creating and opening run under objects/.guard, so "nobody holds it" and "take the hold" are
// one step for all processes.

namespace platform {

namespace {

constexpr char kMutex = 'M';
constexpr char kEvent = 'E';
constexpr char kSignalled = '1';
constexpr char kClear = '0';

int Flock(int fd, int operation) {
  return posix::RetryOnInterrupt([&] { return ::flock(fd, operation); });
}

std::string ObjectsFolder() { return MachineRoot() + "/objects"; }

bool EnsureFolder(const std::string& folder) {
  if (::mkdir(folder.c_str(), 0755) == 0 || errno == EEXIST) return true;
  return posix::FailFromErrno();
}

class GuardLock {
 public:
  explicit GuardLock(const std::string& folder) {
    fd_ = ::open((folder + "/.guard").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (fd_ >= 0 && Flock(fd_, LOCK_EX) != 0) {
      ::close(fd_);
      fd_ = -1;
    }
  }
  ~GuardLock() {
    if (fd_ >= 0) ::close(fd_);  // releases the lock
  }
  GuardLock(const GuardLock&) = delete;
  GuardLock& operator=(const GuardLock&) = delete;
  bool Held() const { return fd_ >= 0; }

 private:
  int fd_ = -1;
};

// "Global\" and "Local\" name the same namespace here: there is one session.
std::string WithoutNamespace(const std::string& name) {
  for (const char* prefix : {"Global\\", "Local\\"}) {
    const std::string p(prefix);
    if (name.compare(0, p.size(), p) == 0) return name.substr(p.size());
  }
  return name;
}

char ReadByte(int fd, off_t offset) {
  char c = 0;
  return ::pread(fd, &c, 1, offset) == 1 ? c : 0;
}

bool WriteByte(int fd, off_t offset, char c) {
  if (::pwrite(fd, &c, 1, offset) == 1) return true;
  return posix::FailFromErrno();
}

// Takes a hold on the name. create: make it when nobody holds it (existed tells); otherwise a
// name nobody holds fails with ERROR_FILE_NOT_FOUND. A name held as the other kind fails with
// ERROR_INVALID_HANDLE, as Windows does for a mutex opened as an event.
bool Hold(const std::string& name, char kind, bool create, bool initialState, int& result,
          bool& existed) {
  const std::string bare = WithoutNamespace(name);
  if (bare.empty()) return posix::Fail(ERROR_INVALID_NAME);
  if (Utf16Length(name) > MAX_PATH) return posix::Fail(ERROR_FILENAME_EXCED_RANGE);

  const std::string folder = ObjectsFolder();
  if (!EnsureFolder(folder)) return false;
  GuardLock guard(folder);
  if (!guard.Held()) return posix::FailFromErrno();

  const std::string path = folder + "/" + posix::ObjectFileName(bare);
  int fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC | (create ? O_CREAT : 0), 0644);
  if (fd < 0) {
    if (!create && errno == ENOENT) return posix::Fail(ERROR_FILE_NOT_FOUND);
    return posix::FailFromErrno();
  }

  if (Flock(fd, LOCK_EX | LOCK_NB) == 0) {
    // Nobody holds the name: whatever the file says is left from holders that are gone.
    if (!create) {
      ::close(fd);
      return posix::Fail(ERROR_FILE_NOT_FOUND);
    }
    const char content[2] = {kind, initialState ? kSignalled : kClear};
    if (::pwrite(fd, content, 2, 0) != 2 || ::ftruncate(fd, 2) != 0 || Flock(fd, LOCK_SH) != 0) {
      posix::FailFromErrno();
      ::close(fd);
      return false;
    }
    existed = false;
  } else {
    if (errno != EWOULDBLOCK) {
      posix::FailFromErrno();
      ::close(fd);
      return false;
    }
    if (ReadByte(fd, 0) != kind) {
      ::close(fd);
      return posix::Fail(ERROR_INVALID_HANDLE);
    }
    // Only holders keep locks outside the guard, and they share: this does not wait.
    if (Flock(fd, LOCK_SH) != 0) {
      posix::FailFromErrno();
      ::close(fd);
      return false;
    }
    existed = true;
  }
  result = fd;
  return true;
}

}  // namespace

NamedObject::NamedObject(NamedObject&& other) noexcept : handle_(other.handle_) { other.handle_ = -1; }

NamedObject& NamedObject::operator=(NamedObject&& other) noexcept {
  if (this != &other) {
    Close();
    handle_ = other.handle_;
    other.handle_ = -1;
  }
  return *this;
}

NamedObject::~NamedObject() { Close(); }

void NamedObject::Close() {
  if (handle_ >= 0) ::close(handle_);  // the last holder's close ends the name
  handle_ = -1;
}

bool NamedObject::Set() {
  if (handle_ < 0 || ReadByte(handle_, 0) != kEvent) return posix::Fail(ERROR_INVALID_HANDLE);
  return WriteByte(handle_, 1, kSignalled);
}

bool NamedObject::Reset() {
  if (handle_ < 0 || ReadByte(handle_, 0) != kEvent) return posix::Fail(ERROR_INVALID_HANDLE);
  return WriteByte(handle_, 1, kClear);
}

bool NamedObject::IsSignalled() const {
  if (handle_ < 0 || ReadByte(handle_, 0) != kEvent) return posix::Fail(ERROR_INVALID_HANDLE);
  return ReadByte(handle_, 1) == kSignalled;
}

bool CreateMutex(const std::string& name, NamedObject& mutex, bool& alreadyExisted) {
  int fd = -1;
  if (!Hold(name, kMutex, true, false, fd, alreadyExisted)) return false;
  mutex.Close();
  mutex.handle_ = fd;
  SetLastError(alreadyExisted ? ERROR_ALREADY_EXISTS : ERROR_SUCCESS);
  return true;
}

bool CreateEvent(const std::string& name, bool initialState, NamedObject& event,
                 bool& alreadyExisted) {
  int fd = -1;
  if (!Hold(name, kEvent, true, initialState, fd, alreadyExisted)) return false;
  event.Close();
  event.handle_ = fd;
  SetLastError(alreadyExisted ? ERROR_ALREADY_EXISTS : ERROR_SUCCESS);
  return true;
}

bool OpenEvent(const std::string& name, NamedObject& event) {
  int fd = -1;
  bool existed = false;
  if (!Hold(name, kEvent, false, false, fd, existed)) return false;
  event.Close();
  event.handle_ = fd;
  return true;
}

}  // namespace platform
