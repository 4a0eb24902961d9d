/*
 * Loads resources either from the running program's own memory or from a program file on disk.
 * Both ways wrap their source in a bounds-checked reader with offsets relative to the resource
 * section and let FindResourceInSection do the search. The version query builds on the file path
 * and decodes the block it gets. Failures return false with the last error set.
 */
#include "platform/resources.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>

#include "platform/paths.h"
#include "platform/posix/elf_sections.h"
#include "platform/posix/errno_map.h"
#include "platform/posix/resource_directory.h"

// The linker defines these around the resource section of the program, when it has one.
extern "C" {
// Weak, so that a program without the section still links; both addresses are then null, which
// LoadOwnResource checks.
extern const uint8_t __start_glaven_rsrc[] __attribute__((weak));
extern const uint8_t __stop_glaven_rsrc[] __attribute__((weak));
}

namespace platform {

namespace {

// Owns the descriptor and closes it on every return path. Copying is disabled because two owners
// would close it twice.
class FileDescriptor {
 public:
  explicit FileDescriptor(int fd) : fd_(fd) {}
  ~FileDescriptor() {
    if (fd_ >= 0) close(fd_);
  }
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;
  int get() const { return fd_; }

 private:
  int fd_;
};

uint32_t U32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
         static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
}
uint16_t U16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }

// VS_VERSIONINFO: wLength, wValueLength, wType, the key, padding to 32 bits, the fixed part.
bool ParseVersionBlock(const std::vector<uint8_t>& block, FixedFileInfo& info) {
  static const char kKey[] = "VS_VERSION_INFO";
  constexpr size_t kKeyOffset = 6;
  constexpr size_t kKeyBytes = sizeof kKey * 2;  // UTF-16 with its NUL
  // The key starts at 6 and takes 16 * 2 = 32 bytes, so the value would start at 38; rounding up
  // to a multiple of 4 gives 40. With 52 bytes of fixed part, a block needs at least 92.
  constexpr size_t kValueOffset = (kKeyOffset + kKeyBytes + 3) & ~size_t{3};
  constexpr size_t kFixedSize = 13 * 4;
  if (block.size() < kValueOffset + kFixedSize) return posix::Fail(ERROR_INVALID_DATA);
  const size_t length = U16(block.data());
  const size_t valueLength = U16(block.data() + 2);
  if (length > block.size() || length < kValueOffset + kFixedSize || valueLength < kFixedSize)
    return posix::Fail(ERROR_INVALID_DATA);
  // The loop includes the terminating NUL, so a longer key with the same beginning is refused.
  for (size_t i = 0; i < sizeof kKey; ++i)
    if (U16(block.data() + kKeyOffset + 2 * i) != static_cast<uint8_t>(kKey[i]))
      return posix::Fail(ERROR_INVALID_DATA);
  const uint8_t* p = block.data() + kValueOffset;
  // Listed in the order in which the block stores them; the loop below depends on it.
  uint32_t* fields[] = {&info.signature,     &info.structVersion,    &info.fileVersionMS,
                        &info.fileVersionLS, &info.productVersionMS, &info.productVersionLS,
                        &info.fileFlagsMask, &info.fileFlags,        &info.fileOS,
                        &info.fileType,      &info.fileSubtype,      &info.fileDateMS,
                        &info.fileDateLS};
  for (uint32_t* field : fields) {
    *field = U32(p);
    p += 4;
  }
  return true;
}

}  // namespace

bool LoadOwnResource(const std::string& type, int number, std::vector<uint8_t>& data) {
  const uint8_t* start = __start_glaven_rsrc;
  const uint8_t* stop = __stop_glaven_rsrc;
  if (start == nullptr || stop == nullptr || stop <= start)
    return posix::Fail(ERROR_RESOURCE_DATA_NOT_FOUND);
  const uint64_t size = static_cast<uint64_t>(stop - start);
  auto read = [start, size](uint64_t offset, void* buffer, size_t length) {
    // Checking the offset first keeps the subtraction from wrapping.
    if (offset > size || length > size - offset) return posix::Fail(ERROR_INVALID_DATA);
    std::memcpy(buffer, start + offset, length);
    return true;
  };
  posix::ResourceLocation where;
  if (!posix::FindResourceInSection(read, size, type, number, where)) return false;
  // Needs no further check: the search has confined the data to its block and the block to the
  // section.
  data.assign(start + where.offset, start + where.offset + where.size);
  return true;
}

bool LoadFileResource(const std::string& path, const std::string& type, int number,
                      std::vector<uint8_t>& data) {
  std::string hostPath;
  if (!TranslatePath(path, hostPath)) return false;
  FileDescriptor file(open(hostPath.c_str(), O_RDONLY | O_CLOEXEC));
  if (file.get() < 0) return posix::FailFromErrno();
  struct stat st;
  if (fstat(file.get(), &st) != 0) return posix::FailFromErrno();
  // Opening a directory for reading succeeds on POSIX, so other kinds of file have to be turned
  // away here.
  if (!S_ISREG(st.st_mode)) return posix::Fail(ERROR_ACCESS_DENIED);

  posix::ElfSection section;
  if (!posix::FindElfSection(file.get(), static_cast<uint64_t>(st.st_size),
                             posix::kResourceSectionName, section))
    return false;
  auto read = [&](uint64_t offset, void* buffer, size_t length) {
    if (offset > section.size || length > section.size - offset)
      return posix::Fail(ERROR_INVALID_DATA);
    return posix::ReadFileAt(file.get(), section.offset + offset, buffer, length);
  };
  posix::ResourceLocation where;
  if (!posix::FindResourceInSection(read, section.size, type, number, where)) return false;
  // Read into a local buffer first, so the caller's data stays unchanged when the read fails.
  std::vector<uint8_t> bytes(static_cast<size_t>(where.size));
  if (!bytes.empty() && !read(where.offset, bytes.data(), bytes.size())) return false;
  data.swap(bytes);
  return true;
}

bool GetFileVersionInfo(const std::string& path, FixedFileInfo& info) {
  std::vector<uint8_t> block;
  if (!LoadFileResource(path, ResourceTypeName(RT_VERSION), 1, block)) {
    // A program without resources has no version block either, as Windows reports it.
    if (GetLastError() == ERROR_RESOURCE_DATA_NOT_FOUND ||
        GetLastError() == ERROR_RESOURCE_NAME_NOT_FOUND)
      SetLastError(ERROR_RESOURCE_TYPE_NOT_FOUND);
    return false;
  }
  // The fields are filled in only after all checks, so a malformed block leaves info untouched.
  return ParseVersionBlock(block, info);
}

}  // namespace platform
