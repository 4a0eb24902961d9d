/*
 * Finds the checksum field and the certificate table entry in a PE program's headers, judges
 * whether the table named there can be right, and computes the PE checksum. ReadPeHeaderFields
 * goes from the DOS header to the PE header and on to the optional header, each step giving the
 * offset of the next. The fields it fills are the input of CertificateTableFault, and their
 * checksumOffset is the position PeChecksum needs.
 */
#include "core/pe_header.h"

#include <fmt/format.h>

namespace {

constexpr uint64_t kDosHeaderNewHeaderField = 0x3C;
constexpr size_t kFileHeaderSize = 20;          // after "PE\0\0"
constexpr size_t kFileHeaderOptionalSize = 16;  // SizeOfOptionalHeader, in the file header
constexpr uint16_t kPe32Magic = 0x10B;
constexpr uint16_t kPe32PlusMagic = 0x20B;
constexpr size_t kChecksumField = 64;           // in the optional header, both forms
constexpr uint32_t kSecurityDirectory = 4;
constexpr uint32_t kCertificateEntryHeader = 8;  // length, revision, type

// Puts the value together byte by byte, so p needs no alignment and the host's byte order does not
// matter.
uint32_t Le32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
         static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
}

uint16_t Le16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }

}  // namespace

bool ReadPeHeaderFields(const ReadBytesAt& read, uint64_t fileSize, PeHeaderFields& fields) {
  // Every read is of bytes the file holds below fileSize, so a caller may pass a part of a file.
  auto readExact = [&](uint64_t offset, uint8_t* buffer, size_t size) {
    // The first test must come first: it keeps fileSize - offset from wrapping below zero. A read
    // that returns fewer bytes than asked for counts as a failure.
    return offset <= fileSize && size <= fileSize - offset && read(offset, buffer, size) == size;
  };
  uint8_t dos[kDosHeaderNewHeaderField + 4];
  if (!readExact(0, dos, sizeof dos) || dos[0] != 'M' || dos[1] != 'Z') return false;
  const uint64_t pe = Le32(dos + kDosHeaderNewHeaderField);

  // Signature, file header, and the optional header as far as the PE32+ directory entry 4.
  constexpr size_t kFixedPart = 4 + kFileHeaderSize;
  // Room for the larger form: 24 bytes of signature and file header, then 112 + 8 * 5 = 152 of the
  // optional header, 176 in all.
  uint8_t header[kFixedPart + 112 + 8 * (kSecurityDirectory + 1)] = {};
  if (!readExact(pe, header, kFixedPart)) return false;
  if (header[0] != 'P' || header[1] != 'E' || header[2] != 0 || header[3] != 0) return false;
  const uint16_t optionalSize = Le16(header + 4 + kFileHeaderOptionalSize);
  const uint64_t optional = pe + kFixedPart;

  uint8_t magic[2];
  // The magic is read on its own first, because it decides how much of the optional header is
  // needed.
  if (optionalSize < sizeof magic || !readExact(optional, magic, sizeof magic)) return false;
  size_t countField = 0;  // NumberOfRvaAndSizes; the directory follows it
  switch (Le16(magic)) {
    case kPe32Magic: countField = 92; break;
    case kPe32PlusMagic: countField = 108; break;
    default: return false;
  }
  // The count is 4 bytes long and entries 0 to 3 take 32, so entry 4 lies at 92 + 36 = 128 in PE32
  // and at 108 + 36 = 144 in PE32+.
  const size_t entryField = countField + 4 + 8 * kSecurityDirectory;
  if (optionalSize < entryField + 8) return false;
  uint8_t* body = header + kFixedPart;
  if (!readExact(optional, body, entryField + 8)) return false;
  // The count must be at least 5: with 4, the directory ends at entry 3 and these bytes are not an
  // entry.
  if (Le32(body + countField) <= kSecurityDirectory) return false;

  // Filled only after the last check, so a false result leaves the caller's fields as they were.
  fields.checksumOffset = optional + kChecksumField;
  fields.entryOffset = optional + entryField;
  fields.tableOffset = Le32(body + entryField);
  fields.tableSize = Le32(body + entryField + 4);
  return true;
}

std::string CertificateTableFault(const PeHeaderFields& fields, uint64_t fileSize) {
  // Widened to 64 bits so that the sum cannot wrap: 0xFFFFFFF8 + 0x10 gives 0x100000008 and is
  // caught as past 4 GiB.
  const uint64_t offset = fields.tableOffset;
  const uint64_t end = offset + fields.tableSize;
  if (end > 0xFFFFFFFFull)
    return fmt::format("its offset and size add up to {}, past 4 GiB", end);
  if (end > fileSize)
    return fmt::format("the table runs to offset {}, past the end of the file ({} bytes)", end,
                       fileSize);
  if (offset % 8 != 0) return "the table does not start on a multiple of 8 bytes";
  if (fields.tableSize < kCertificateEntryHeader)
    return fmt::format("the table is shorter than the {} bytes of one certificate's header",
                       kCertificateEntryHeader);
  // The first offset the table may have is the byte after its entry: with the entry at 280, that
  // is 288.
  if (offset < fields.entryOffset + 8)
    return fmt::format("the table overlaps the program header, which goes on to offset {}",
                       fields.entryOffset + 8);
  return std::string();
}

uint32_t PeChecksum(const uint8_t* image, size_t size, uint64_t checksumOffset) {
  // The bytes of the checksum field count as 0.
  auto byteAt = [&](size_t i) -> uint32_t {
    // Comparing i with checksumOffset first keeps the unsigned difference from wrapping for the
    // bytes before the field.
    return i >= checksumOffset && i - checksumOffset < 4 ? 0 : image[i];
  };
  uint64_t sum = 0;
  for (size_t i = 0; i < size; i += 2) {
    // The low byte comes first; when size is odd, the last byte is a word with a high byte of 0.
    sum += byteAt(i) | (i + 1 < size ? byteAt(i + 1) << 8 : 0);
    // Adds the carry back in at the low end: 0xFFFF + 2 = 0x10001 becomes 0x0001 + 1 = 2.
    sum = (sum & 0xFFFF) + (sum >> 16);
  }
  sum = (sum & 0xFFFF) + (sum >> 16);
  // The length is added after the folding, so it enters the result whole.
  return static_cast<uint32_t>(sum + size);
}
