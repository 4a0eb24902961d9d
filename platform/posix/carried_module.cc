// The module's bytes go to an anonymous memory file that dlopen opens through /proc; where the
// kernel or /proc refuses that, to a private temporary file that is removed once loaded.
#include "platform/carried_module.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace platform {

namespace {

std::string ErrnoText(const std::string& what) { return what + ": " + std::strerror(errno); }

bool WriteAll(int fd, const uint8_t* bytes, size_t size) {
  while (size > 0) {
    const ssize_t n = write(fd, bytes, size);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    bytes += n;
    size -= static_cast<size_t>(n);
  }
  return true;
}

void* Open(const std::string& path, std::string& failure) {
  dlerror();
  void* module = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (module == nullptr) {
    const char* why = dlerror();
    failure = why != nullptr ? why : "dlopen of " + path + " failed";
  }
  return module;
}

// Null with failure set, or with failure empty when the memory file cannot be had here at all.
void* LoadThroughMemoryFile(const std::string& name, const uint8_t* bytes, size_t size,
                            std::string& failure) {
  const int fd = memfd_create(name.c_str(), MFD_CLOEXEC);
  if (fd < 0) return nullptr;
  const std::string path = "/proc/self/fd/" + std::to_string(fd);
  void* module = nullptr;
  if (!WriteAll(fd, bytes, size))
    failure = ErrnoText("cannot write " + name + " to a memory file");
  else if (access(path.c_str(), R_OK) == 0)
    module = Open(path, failure);
  // dlopen knows a loaded module by its name, so the memory file of one that loaded stays open:
  // no later memory file gets its number, and with it that module's name.
  if (module == nullptr) close(fd);
  return module;
}

void* LoadThroughTempFile(const std::string& name, const uint8_t* bytes, size_t size,
                          std::string& failure) {
  const char* tmp = std::getenv("TMPDIR");
  std::string path = std::string(tmp != nullptr && *tmp != '\0' ? tmp : "/tmp") + "/" + name +
                     "-XXXXXX";
  const int fd = mkostemp(path.data(), O_CLOEXEC);  // mode 0600: nobody else's to swap
  if (fd < 0) {
    failure = ErrnoText("cannot create " + path);
    return nullptr;
  }
  void* module = nullptr;
  if (!WriteAll(fd, bytes, size))
    failure = ErrnoText("cannot write " + path);
  else
    module = Open(path, failure);
  close(fd);
  unlink(path.c_str());
  return module;
}

}  // namespace

void* LoadCarriedModule(const std::string& name, const uint8_t* bytes, size_t size,
                        std::string& failure) {
  failure.clear();
  if (bytes == nullptr || size == 0) {
    failure = "the program carries no " + name;
    return nullptr;
  }
  void* module = LoadThroughMemoryFile(name, bytes, size, failure);
  if (module != nullptr || !failure.empty()) return module;
  return LoadThroughTempFile(name, bytes, size, failure);
}

void* FindCarriedModuleEntry(void* module, const char* entry, std::string& failure) {
  dlerror();
  void* address = dlsym(module, entry);
  if (address == nullptr) {
    const char* why = dlerror();
    failure = why != nullptr ? why : std::string("no entry ") + entry;
  }
  return address;
}

}  // namespace platform
