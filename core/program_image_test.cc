#include "core/program_image.h"

#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/file_handle.h"
#include "platform/paths.h"

namespace {

std::optional<uint64_t> EndOf(const std::vector<uint8_t>& bytes) {
  return ProgramImageEnd(
      [&](uint64_t offset, uint8_t* buffer, size_t size) -> size_t {
        if (offset >= bytes.size()) return 0;
        const size_t n = std::min<size_t>(size, bytes.size() - offset);
        std::memcpy(buffer, bytes.data() + offset, n);
        return n;
      },
      bytes.size());
}

void Put32(std::vector<uint8_t>& b, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + i] = static_cast<uint8_t>(v >> (8 * i));
}
void Put16(std::vector<uint8_t>& b, size_t at, uint16_t v) {
  b[at] = static_cast<uint8_t>(v);
  b[at + 1] = static_cast<uint8_t>(v >> 8);
}

struct Section {
  uint32_t offset, size;
};

// A PE32 program of `size` bytes: headers to 0x200, the sections, optionally COFF symbols
// (with a string table of stringsLength bytes) and a certificate table.
std::vector<uint8_t> PeProgram(size_t size, const std::vector<Section>& sections,
                               uint32_t symbolTable = 0, uint32_t symbols = 0,
                               uint32_t stringsLength = 0, Section certificates = {0, 0}) {
  std::vector<uint8_t> b(size, 0);
  b[0] = 'M';
  b[1] = 'Z';
  Put32(b, 0x3C, 0x40);
  std::memcpy(b.data() + 0x40, "PE\0\0", 4);
  const size_t fileHeader = 0x44, optional = fileHeader + 20;
  Put16(b, fileHeader + 2, static_cast<uint16_t>(sections.size()));
  Put32(b, fileHeader + 8, symbolTable);
  Put32(b, fileHeader + 12, symbols);
  Put16(b, fileHeader + 16, 0xE0);
  Put16(b, optional, 0x10B);
  Put32(b, optional + 60, 0x200);
  Put32(b, optional + 92, 16);
  Put32(b, optional + 96 + 8 * 4, certificates.offset);
  Put32(b, optional + 96 + 8 * 4 + 4, certificates.size);
  for (size_t i = 0; i < sections.size(); ++i) {
    const size_t header = optional + 0xE0 + 40 * i;
    Put32(b, header + 16, sections[i].size);
    Put32(b, header + 20, sections[i].offset);
  }
  if (symbolTable) Put32(b, symbolTable + 18 * symbols, stringsLength);
  return b;
}

TEST(ProgramImageEnd, WindowsProgramsEndAfterTheirLastPart) {
  const std::vector<Section> two = {{0x200, 0x100}, {0x300, 0x50}};
  struct Case {
    const char* name;
    std::vector<uint8_t> file;
    std::optional<uint64_t> end;
  };
  const Case cases[] = {
      {"sections only", PeProgram(0x350, two), 0x350},
      {"bytes appended", PeProgram(0x400, two), 0x350},
      {"an empty section and one out of order", PeProgram(0x350, {{0x300, 0x50}, {0x900, 0}, {0x200, 0x100}}), 0x350},
      {"symbols and their strings", PeProgram(0x500, two, 0x400, 2, 10), 0x400 + 36 + 10},
      {"a certificate table", PeProgram(0x378, two, 0, 0, 0, {0x358, 0x20}), 0x378},
      {"cut off inside a section", PeProgram(0x320, two), 0x350},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(EndOf(c.file), c.end);
  }
}

TEST(ProgramImageEnd, NoAnswerForFilesThatAreNoProgram) {
  std::vector<uint8_t> headersCut = PeProgram(0x350, {{0x200, 0x100}});
  headersCut.resize(0x50);
  std::vector<uint8_t> notPe = PeProgram(0x350, {{0x200, 0x100}});
  notPe[0x41] = 'X';
  std::vector<uint8_t> elfCut = {0x7F, 'E', 'L', 'F', 2, 1, 1};
  const std::string script = "#!/bin/sh\necho hello\n";
  for (const auto& file : {headersCut, notPe, elfCut,
                           std::vector<uint8_t>(script.begin(), script.end()),
                           std::vector<uint8_t>()})
    EXPECT_EQ(EndOf(file), std::nullopt) << file.size();
}

// This test's own program, ELF or PE as built: it ends where its image ends, and a copy with
// bytes appended still ends there.
TEST(ProgramImageEnd, TheRunningProgramEndsAtItsFileEnd) {
  std::string self;
  ASSERT_TRUE(platform::GetModuleFileName(self));
  platform::File file;
  ASSERT_TRUE(file.Open(self, platform::GENERIC_READ, platform::FILE_SHARE_READ,
                        platform::Disposition::OpenExisting));
  std::vector<uint8_t> bytes(file.SizeAtOpen());
  size_t got = 0;
  ASSERT_TRUE(file.ReadAt(0, bytes.data(), bytes.size(), got));
  ASSERT_EQ(got, bytes.size());
  EXPECT_EQ(EndOf(bytes), bytes.size());
  const uint64_t size = bytes.size();
  bytes.resize(bytes.size() + 1000, 0xAB);
  EXPECT_EQ(EndOf(bytes), size);
}

}  // namespace
