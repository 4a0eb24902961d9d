#pragma once
// The layout of the resource section that cmake/GlavenResources.cmake writes (internal to
// platform/posix). The section holds one or more blocks (one per linked object that carries
// resources), each 16-byte aligned:
//   block header, 24 bytes: "GLVRSRC1", u32 entry count, u32 zero, u64 block size in bytes
//   entries, 64 bytes each: u64 data offset from the block start, u64 data size,
//                           u32 resource number, u32 zero, type name NUL-terminated in 40 bytes
//   the data of the entries.
// All numbers little-endian.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

namespace platform::posix {

constexpr char kResourceSectionName[] = "glaven_rsrc";
constexpr char kResourceBlockMagic[8] = {'G', 'L', 'V', 'R', 'S', 'R', 'C', '1'};
constexpr size_t kResourceBlockHeaderSize = 24;
constexpr size_t kResourceEntrySize = 64;
constexpr size_t kResourceTypeNameRoom = 40;

// Reads size bytes at offset from the start of the section; false with the last error.
using SectionReader = std::function<bool(uint64_t offset, void* buffer, size_t size)>;

struct ResourceLocation {
  uint64_t offset = 0;  // from the start of the section
  uint64_t size = 0;
};

// Looks the resource up (type names compared without regard to ASCII letter case). False with
// ERROR_RESOURCE_TYPE_NOT_FOUND / ERROR_RESOURCE_NAME_NOT_FOUND when absent, ERROR_INVALID_DATA
// when the directory is damaged.
bool FindResourceInSection(const SectionReader& read, uint64_t sectionSize, const std::string& type,
                           int number, ResourceLocation& location);

}  // namespace platform::posix
