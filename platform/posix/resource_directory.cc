/*
 * Finds one resource by walking the section's blocks in order and scanning the entry table of
 * each; the first entry matching type and number wins. It reads only through the callback, so one
 * search serves both a section in memory and one in a file. Sizes and counts are checked before
 * they are used.
 */
#include "platform/posix/resource_directory.h"

#include <cstring>
#include <vector>

#include "platform/posix/errno_map.h"
#include "platform/text.h"

namespace platform::posix {

namespace {

uint32_t U32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
         static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
}

uint64_t U64(const uint8_t* p) { return U32(p) | static_cast<uint64_t>(U32(p + 4)) << 32; }

}  // namespace

bool FindResourceInSection(const SectionReader& read, uint64_t sectionSize, const std::string& type,
                           int number, ResourceLocation& location) {
  bool typeSeen = false;
  uint64_t block = 0;
  // A remainder too short for a header ends the search.
  while (block < sectionSize && sectionSize - block >= kResourceBlockHeaderSize) {
    uint8_t header[kResourceBlockHeaderSize];
    if (!read(block, header, sizeof header)) return false;
    if (std::memcmp(header, kResourceBlockMagic, sizeof kResourceBlockMagic) != 0) {
      // The linker may pad between blocks; anything else is damage.
      bool padding = true;
      for (uint8_t b : header) padding = padding && b == 0;
      if (!padding) return Fail(ERROR_INVALID_DATA);
      block += 16;
      continue;
    }
    const uint64_t count = U32(header + 8);
    const uint64_t blockSize = U64(header + 16);
    const uint64_t room = sectionSize - block;
    // Dividing avoids overflow and bounds the allocation below: a block of 152 bytes has room for
    // (152 - 24) / 64 = 2 entries.
    if (blockSize > room || blockSize < kResourceBlockHeaderSize ||
        count > (blockSize - kResourceBlockHeaderSize) / kResourceEntrySize)
      return Fail(ERROR_INVALID_DATA);

    std::vector<uint8_t> entries(static_cast<size_t>(count * kResourceEntrySize));
    if (!entries.empty() && !read(block + kResourceBlockHeaderSize, entries.data(), entries.size()))
      return false;
    for (uint64_t i = 0; i < count; ++i) {
      const uint8_t* e = entries.data() + i * kResourceEntrySize;
      const char* name = reinterpret_cast<const char*>(e + 24);
      // The comparison below reads up to the NUL, so there must be one within the field.
      if (std::memchr(name, 0, kResourceTypeNameRoom) == nullptr) return Fail(ERROR_INVALID_DATA);
      if (!EqualsNoCase(name, type)) continue;
      typeSeen = true;
      // Compared in 64 bits so that a negative number cannot match a large unsigned one.
      if (static_cast<int64_t>(U32(e + 16)) != number) continue;
      const uint64_t offset = U64(e);
      const uint64_t size = U64(e + 8);
      // Subtracting instead of adding keeps huge values from wrapping around.
      if (offset > blockSize || size > blockSize - offset) return Fail(ERROR_INVALID_DATA);
      location.offset = block + offset;
      location.size = size;
      return true;
    }
    // Rounds up to the next multiple of 16: a block of 100 bytes advances by 112.
    block += (blockSize + 15) & ~uint64_t{15};
  }
  return Fail(typeSeen ? ERROR_RESOURCE_NAME_NOT_FOUND : ERROR_RESOURCE_TYPE_NOT_FOUND);
}

}  // namespace platform::posix
