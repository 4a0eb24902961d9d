/*
 * Tests the PE header reader and the checksum on small programs held in memory. ReaderOf turns a
 * byte vector into the callback that ReadPeHeaderFields reads through. The failure cases each
 * change a copy of the PE32 image that Pe32Program builds, and the checksum test uses the image
 * from testing_support.
 */
#include "core/pe_header.h"

#include <cstring>
#include <functional>
#include <vector>

#include <gtest/gtest.h>

#include "testing/windows_program.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Writes the low byte first, over bytes that must already be there: the vector does not grow.
void Put32(Bytes& b, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + i] = static_cast<uint8_t>(v >> (8 * i));
}
void Put16(Bytes& b, size_t at, uint16_t v) {
  b[at] = static_cast<uint8_t>(v);
  b[at + 1] = static_cast<uint8_t>(v >> 8);
}

ReadBytesAt ReaderOf(const Bytes& file) {
  // Holds a reference, so the vector must outlive the reader.
  return [&file](uint64_t offset, uint8_t* buffer, size_t size) -> size_t {
    // Comes before the subtraction, which would wrap for an offset past the end.
    if (offset >= file.size()) return 0;
    const size_t got = std::min<size_t>(size, file.size() - offset);
    std::memcpy(buffer, file.data() + offset, got);
    return got;
  };
}

// The 32-bit form (as the XP programs are built): its directory starts 16 bytes earlier.
Bytes Pe32Program() {
  constexpr size_t kPe = 0x80, kOptional = kPe + 24;
  // The optional header is 96 bytes and 16 directory entries of 8, so 224; with kOptional at 152
  // the image has 376 bytes.
  Bytes b(kOptional + 224, 0);
  b[0] = 'M', b[1] = 'Z';
  Put32(b, 0x3C, kPe);
  std::memcpy(b.data() + kPe, "PE\0\0", 4);
  Put16(b, kPe + 4, 0x14C);
  Put16(b, kPe + 20, 224);
  Put16(b, kOptional, 0x10B);
  Put32(b, kOptional + 92, 16);
  // Entry 4 begins 4 * 8 = 32 bytes into the directory: the table's offset, then its size.
  Put32(b, kOptional + 96 + 32, 0x1234);
  Put32(b, kOptional + 96 + 36, 0x40);
  return b;
}

TEST(PeHeaderTest, FindsTheChecksumAndTheCertificateTableEntryOfBothForms) {
  const Bytes pe64 = testing_support::MinimalWindowsProgram();
  PeHeaderFields fields;
  ASSERT_TRUE(ReadPeHeaderFields(ReaderOf(pe64), pe64.size(), fields));
  EXPECT_EQ(fields.checksumOffset, testing_support::kWindowsProgramChecksumOffset);
  EXPECT_EQ(fields.entryOffset, testing_support::kWindowsProgramCertificateEntryOffset);
  // An entry with size 0 is still an entry, so the reading succeeds.
  EXPECT_EQ(fields.tableSize, 0u);

  const Bytes pe32 = Pe32Program();
  ASSERT_TRUE(ReadPeHeaderFields(ReaderOf(pe32), pe32.size(), fields));
  EXPECT_EQ(fields.checksumOffset, 0x80u + 24 + 64);
  // 92 to the entry count, 4 for the count itself and 32 for entries 0 to 3 make 128.
  EXPECT_EQ(fields.entryOffset, 0x80u + 24 + 128);
  EXPECT_EQ(fields.tableOffset, 0x1234u);
  EXPECT_EQ(fields.tableSize, 0x40u);
}

TEST(PeHeaderTest, AnythingButAPeProgramWithACertificateEntryHasNone) {
  const Bytes good = Pe32Program();
  const size_t pe = 0x80, optional = pe + 24;
  // Each case spoils one thing in an otherwise readable program. The header that is too short has
  // 96 + 32 + 4 = 132 bytes where 136 are needed, and the DOS header of 0x3E bytes ends halfway
  // through the field at 0x3C.
  const struct {
    const char* name;
    std::function<void(Bytes&)> change;
  } cases[] = {
      {"no MZ", [](Bytes& b) { b[1] = 'X'; }},
      {"new header past the end", [](Bytes& b) { Put32(b, 0x3C, 0xFFFFFFF0u); }},
      {"new header at the very end", [](Bytes& b) { Put32(b, 0x3C, static_cast<uint32_t>(b.size() - 2)); }},
      {"no PE signature", [&](Bytes& b) { b[pe + 2] = 1; }},
      {"unknown optional header", [&](Bytes& b) { Put16(b, optional, 0x107); }},
      {"optional header too short for entry 4", [&](Bytes& b) { Put16(b, pe + 20, 96 + 32 + 4); }},
      {"only four directory entries", [&](Bytes& b) { Put32(b, optional + 92, 4); }},
      {"cut off inside the entry", [&](Bytes& b) { b.resize(optional + 96 + 36); }},
      {"only the DOS header", [](Bytes& b) { b.resize(0x3E); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Bytes file = good;
    c.change(file);
    PeHeaderFields fields;
    EXPECT_FALSE(ReadPeHeaderFields(ReaderOf(file), file.size(), fields));
  }
  // A length given below the file's own limits the reading: the header lies past it.
  PeHeaderFields fields;
  // Gives 252 bytes as the length, while entry 4 ends at 152 + 136 = 288.
  EXPECT_FALSE(ReadPeHeaderFields(ReaderOf(good), optional + 100, fields));
}

TEST(PeHeaderTest, ChecksumIsTheLinkersWithItsOwnFieldCountedAsZero) {
  Bytes image = testing_support::MinimalWindowsProgram();
  const size_t field = testing_support::kWindowsProgramChecksumOffset;
  // The checksum stored in the image is the expected value, so the image must carry a correct one.
  const uint32_t written = image[field] | image[field + 1] << 8 | image[field + 2] << 16 |
                           static_cast<uint32_t>(image[field + 3]) << 24;
  EXPECT_EQ(PeChecksum(image.data(), image.size(), field), written);
  // Other bytes in the field must not change the result.
  Put32(image, field, 0xDEADBEEF);
  EXPECT_EQ(PeChecksum(image.data(), image.size(), field), written);
  // An odd length: the last byte counts as a word of its own.
  image.push_back(0x01);
  // One more from the word 0x0001 and one more from the length.
  EXPECT_EQ(PeChecksum(image.data(), image.size(), field), written + 2);
}

}  // namespace
