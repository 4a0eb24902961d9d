#include "core/program_image.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace {

uint16_t Le16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }
uint32_t Le32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
         static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
}
uint64_t Le64(const uint8_t* p) { return Le32(p) | static_cast<uint64_t>(Le32(p + 4)) << 32; }

// offset + size, held at the largest value rather than wrapped round by headers made to.
uint64_t EndOf(uint64_t offset, uint64_t size) {
  return size > UINT64_MAX - offset ? UINT64_MAX : offset + size;
}

class Reader {
 public:
  Reader(const ReadBytesAt& read, uint64_t fileSize) : m_read(read), m_nFileSize(fileSize) {}
  bool Exact(uint64_t offset, uint8_t* buffer, size_t size) const {
    return offset <= m_nFileSize && size <= m_nFileSize - offset &&
           m_read(offset, buffer, size) == size;
  }

 private:
  const ReadBytesAt& m_read;
  uint64_t m_nFileSize;
};

constexpr size_t kPeFileHeaderSize = 20;
constexpr size_t kPeSectionHeaderSize = 40;
constexpr size_t kCoffSymbolSize = 18;

std::optional<uint64_t> PeImageEnd(const Reader& file, const ReadBytesAt& read,
                                   uint64_t fileSize) {
  uint8_t dos[0x40];
  if (!file.Exact(0, dos, sizeof dos)) return std::nullopt;
  const uint64_t pe = Le32(dos + 0x3C);
  uint8_t head[4 + kPeFileHeaderSize];
  if (!file.Exact(pe, head, sizeof head) || head[0] != 'P' || head[1] != 'E' || head[2] != 0 ||
      head[3] != 0)
    return std::nullopt;
  const uint8_t* fileHeader = head + 4;
  const uint16_t sections = Le16(fileHeader + 2);
  const uint32_t symbolTable = Le32(fileHeader + 8);
  const uint32_t symbols = Le32(fileHeader + 12);
  const uint16_t optionalSize = Le16(fileHeader + 16);
  const uint64_t optional = pe + sizeof head;

  uint8_t sizeOfHeaders[4];  // at 60 in both optional header forms
  if (optionalSize < 64 || !file.Exact(optional + 60, sizeOfHeaders, 4)) return std::nullopt;
  uint64_t end = std::max<uint64_t>(Le32(sizeOfHeaders), optional + optionalSize);

  const uint64_t table = optional + optionalSize;
  std::vector<uint8_t> headers(size_t{sections} * kPeSectionHeaderSize);
  if (!file.Exact(table, headers.data(), headers.size())) return std::nullopt;
  end = std::max<uint64_t>(end, table + headers.size());
  for (uint16_t i = 0; i < sections; ++i) {
    const uint8_t* section = headers.data() + size_t{i} * kPeSectionHeaderSize;
    const uint32_t rawSize = Le32(section + 16);
    if (rawSize != 0) end = std::max<uint64_t>(end, uint64_t{Le32(section + 20)} + rawSize);
  }
  // The COFF symbols and, right after them, the string table that starts with its own length.
  if (symbolTable != 0) {
    const uint64_t strings = uint64_t{symbolTable} + uint64_t{symbols} * kCoffSymbolSize;
    end = std::max(end, strings);
    uint8_t length[4];
    if (file.Exact(strings, length, sizeof length) && Le32(length) >= sizeof length)
      end = std::max(end, strings + Le32(length));
  }
  // A certificate table, which code-signing appends, belongs to the program.
  PeHeaderFields fields;
  if (ReadPeHeaderFields(read, fileSize, fields) && fields.tableSize != 0)
    end = std::max(end, uint64_t{fields.tableOffset} + fields.tableSize);
  return end;
}

std::optional<uint64_t> ElfImageEnd(const Reader& file) {
  uint8_t header[64];
  if (!file.Exact(0, header, 52)) return std::nullopt;
  const bool wide = header[4] == 2;
  if ((header[4] != 1 && !wide) || header[5] != 1) return std::nullopt;  // little-endian only
  if (wide && !file.Exact(0, header, 64)) return std::nullopt;
  const uint64_t phoff = wide ? Le64(header + 32) : Le32(header + 28);
  const uint64_t shoff = wide ? Le64(header + 40) : Le32(header + 32);
  const uint16_t phentsize = Le16(header + (wide ? 54 : 42));
  const uint16_t phnum = Le16(header + (wide ? 56 : 44));
  const uint16_t shentsize = Le16(header + (wide ? 58 : 46));
  const uint16_t shnum = Le16(header + (wide ? 60 : 48));
  uint64_t end = wide ? 64 : 52;

  const size_t phMin = wide ? 56 : 32, shMin = wide ? 64 : 40;
  if (phnum != 0) {
    if (phentsize < phMin) return std::nullopt;
    end = std::max(end, EndOf(phoff, uint64_t{phnum} * phentsize));
    std::vector<uint8_t> entry(phentsize);
    for (uint16_t i = 0; i < phnum; ++i) {
      if (!file.Exact(EndOf(phoff, uint64_t{i} * phentsize), entry.data(), entry.size()))
        return std::nullopt;
      const uint64_t offset = wide ? Le64(entry.data() + 8) : Le32(entry.data() + 4);
      const uint64_t fileSize = wide ? Le64(entry.data() + 32) : Le32(entry.data() + 16);
      end = std::max(end, EndOf(offset, fileSize));
    }
  }
  if (shnum != 0) {
    if (shentsize < shMin) return std::nullopt;
    end = std::max(end, EndOf(shoff, uint64_t{shnum} * shentsize));
    std::vector<uint8_t> entry(shentsize);
    constexpr uint32_t kNoBits = 8;  // a section that takes no room in the file
    for (uint16_t i = 0; i < shnum; ++i) {
      if (!file.Exact(EndOf(shoff, uint64_t{i} * shentsize), entry.data(), entry.size()))
        return std::nullopt;
      if (Le32(entry.data() + 4) == kNoBits) continue;
      const uint64_t offset = wide ? Le64(entry.data() + 24) : Le32(entry.data() + 16);
      const uint64_t size = wide ? Le64(entry.data() + 32) : Le32(entry.data() + 20);
      end = std::max(end, EndOf(offset, size));
    }
  }
  return end;
}

}  // namespace

std::optional<uint64_t> ProgramImageEnd(const ReadBytesAt& read, uint64_t fileSize) {
  const Reader file(read, fileSize);
  uint8_t magic[4];
  if (!file.Exact(0, magic, sizeof magic)) return std::nullopt;
  if (magic[0] == 'M' && magic[1] == 'Z') return PeImageEnd(file, read, fileSize);
  if (magic[0] == 0x7F && magic[1] == 'E' && magic[2] == 'L' && magic[3] == 'F')
    return ElfImageEnd(file);
  return std::nullopt;
}
