// In-process servers: the DLL file is an ELF shared object loaded with dlopen.
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>

#include "platform/paths.h"
#include "platform/posix/errno_map.h"
#include "platform/shell.h"

namespace platform {

namespace {

bool StartsWithElfMagic(const std::string& hostPath) {
  int fd = open(hostPath.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  char magic[4] = {};
  bool elf = read(fd, magic, sizeof magic) == 4 && std::memcmp(magic,
                                                               "\x7f"
                                                               "ELF",
                                                               4) == 0;
  close(fd);
  return elf;
}

}  // namespace

HMODULE LoadLibrary(const std::string& path) {
  std::string hostPath;
  if (!TranslatePath(path, hostPath)) {
    posix::Fail(ERROR_MOD_NOT_FOUND);
    return nullptr;
  }
  // A name without a folder would make dlopen search the system's library folders.
  if (hostPath.find('/') == std::string::npos) hostPath = "./" + hostPath;
  struct stat st;
  if (stat(hostPath.c_str(), &st) != 0) {
    posix::Fail(ERROR_MOD_NOT_FOUND);
    return nullptr;
  }
  if (S_ISDIR(st.st_mode)) {
    posix::Fail(ERROR_ACCESS_DENIED);
    return nullptr;
  }
  if (!S_ISREG(st.st_mode) || !StartsWithElfMagic(hostPath)) {
    posix::Fail(ERROR_BAD_EXE_FORMAT);
    return nullptr;
  }
  dlerror();
  void* module = dlopen(hostPath.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (module == nullptr) {
    // An ELF file of another kind or machine is a bad image; otherwise something it needs is
    // missing.
    const char* why = dlerror();
    const bool badImage =
        why != nullptr && (std::strstr(why, "ELF") != nullptr ||
                           std::strstr(why, "cannot dynamically load") != nullptr);
    posix::Fail(badImage ? ERROR_BAD_EXE_FORMAT : ERROR_MOD_NOT_FOUND);
    return nullptr;
  }
  return module;
}

void* GetProcAddress(HMODULE module, const char* name) {
  if (module == nullptr || name == nullptr) {
    posix::Fail(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  dlerror();
  void* address = dlsym(module, name);
  if (address == nullptr) posix::Fail(ERROR_PROC_NOT_FOUND);
  return address;
}

bool FreeLibrary(HMODULE module) {
  if (module == nullptr) return posix::Fail(ERROR_INVALID_HANDLE);
  if (dlclose(module) != 0) return posix::Fail(ERROR_INVALID_HANDLE);
  return true;
}

}  // namespace platform
