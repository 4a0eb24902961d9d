#pragma once
// Finds a named section of a 64-bit little-endian ELF file through its section header table
// (internal to platform/posix). Bytes appended after the ELF image, such as a package, are never
// looked at: nothing is found by scanning.
#include <cstddef>
#include <cstdint>

namespace platform::posix {

struct ElfSection {
  uint64_t offset = 0;  // in the file
  uint64_t size = 0;
};

// fd is open for reading; fileSize is its size. False with the last error:
// ERROR_BAD_EXE_FORMAT when the file is no such ELF file or its tables lie outside the file,
// ERROR_RESOURCE_DATA_NOT_FOUND when it has no section of that name, a read error otherwise.
bool FindElfSection(int fd, uint64_t fileSize, const char* name, ElfSection& section);

// pread of exactly size bytes; a file that ends first gives ERROR_BAD_EXE_FORMAT.
bool ReadFileAt(int fd, uint64_t offset, void* buffer, size_t size);

}  // namespace platform::posix
