// The resource reader on small hand-made program files: damaged and foreign files must fail with
// the right code and never be mistaken for resources.
#include "platform/resources.h"

#include <elf.h>
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "testing/temp_machine.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Lowest byte first, whatever the host's byte order: 0x01020304 becomes 04 03 02 01.
void Put32(Bytes& b, uint32_t v) {
  for (int i = 0; i < 4; ++i) b.push_back(static_cast<uint8_t>(v >> (8 * i)));
}
void Put64(Bytes& b, uint64_t v) {
  Put32(b, static_cast<uint32_t>(v));
  Put32(b, static_cast<uint32_t>(v >> 32));
}
// A length that is already a multiple of 16 gets no padding.
void Pad16(Bytes& b) {
  while (b.size() % 16) b.push_back(0);
}

// The type is copied into a 40-byte field, so it can have at most 39 characters if a terminating
// zero is to remain.
struct Resource {
  std::string type;
  uint32_t number;
  Bytes data;
};

// One block of the resource section, laid out as the build writes it.
Bytes MakeBlock(const std::vector<Resource>& resources) {
  Bytes b = {'G', 'L', 'V', 'R', 'S', 'R', 'C', '1'};
  Put32(b, static_cast<uint32_t>(resources.size()));
  Put32(b, 0);
  Put64(b, 0);  // block size, set below
  // The header takes 24 bytes (magic 8, count 4, zero 4, block size 8) and each table entry 64
  // (offset 8, size 8, number 4, zero 4, type 40).
  uint64_t offset = 24 + 64 * resources.size();
  // Data starts at the next multiple of 16: one resource gives 88, rounded to 96, and two give
  // 152, rounded to 160.
  offset = (offset + 15) & ~uint64_t{15};
  for (const Resource& r : resources) {
    Put64(b, offset);
    Put64(b, r.data.size());
    Put32(b, r.number);
    Put32(b, 0);
    Bytes name(40, 0);
    // No terminator is copied; the zeros already in the field end the string.
    std::memcpy(name.data(), r.type.data(), r.type.size());
    b.insert(b.end(), name.begin(), name.end());
    // This must advance just as the padding in the data loop below does. Five bytes at 160 put the
    // next resource at 176; an empty one takes no room, so its successor would get the same
    // offset.
    offset = (offset + r.data.size() + 15) & ~uint64_t{15};
  }
  Pad16(b);
  for (const Resource& r : resources) {
    b.insert(b.end(), r.data.begin(), r.data.end());
    Pad16(b);
  }
  // The size can only be filled in now. It goes to byte 16, lowest byte first, and counts the
  // padding at the end, so that a following block begins exactly where this one says it ends.
  for (int i = 0; i < 8; ++i)
    b[16 + i] = static_cast<uint8_t>(static_cast<uint64_t>(b.size()) >> (8 * i));
  return b;
}

// A minimal 64-bit ELF file: header, the section's bytes, the section names, the section table.
Bytes MakeElf(const Bytes& section, const char* sectionName = "glaven_rsrc") {
  // Fields that are not set below stay zero.
  Elf64_Ehdr eh{};
  std::memcpy(eh.e_ident, ELFMAG, SELFMAG);
  eh.e_ident[EI_CLASS] = ELFCLASS64;
  eh.e_ident[EI_DATA] = ELFDATA2LSB;
  eh.e_ident[EI_VERSION] = EV_CURRENT;
  eh.e_type = ET_EXEC;
  eh.e_machine = EM_X86_64;
  eh.e_version = EV_CURRENT;
  eh.e_ehsize = sizeof eh;
  eh.e_shentsize = sizeof(Elf64_Shdr);
  // The three sections are the empty one at index 0, the resources at 1 and the section names at
  // 2.
  eh.e_shnum = 3;
  eh.e_shstrndx = 2;

  // Only room for the header is made here, because its table offset is not known until the rest
  // has been laid out.
  Bytes file(sizeof eh, 0);
  const uint64_t sectionOffset = file.size();
  file.insert(file.end(), section.begin(), section.end());
  // The length must be given for the leading NUL, since a plain C string would end there and add
  // nothing. With the default name, the section's name starts at 1 and .shstrtab at 13.
  std::string names = std::string("\0", 1) + sectionName + '\0' + ".shstrtab" + '\0';
  const uint64_t namesOffset = file.size();
  file.insert(file.end(), names.begin(), names.end());
  while (file.size() % 8) file.push_back(0);
  // The padding before this puts the table on a multiple of 8, as its 64-bit fields want; one test
  // below also edits an entry in place through a pointer.
  eh.e_shoff = file.size();

  Elf64_Shdr sh[3]{};
  // Entry 0 stays all zero, as ELF demands of the first section.
  sh[1].sh_name = 1;
  sh[1].sh_type = SHT_PROGBITS;
  sh[1].sh_flags = SHF_ALLOC;
  sh[1].sh_offset = sectionOffset;
  sh[1].sh_size = section.size();
  // Skips the leading NUL, the section's name and its terminator: 1 + 11 + 1 = 13 for the default
  // name.
  sh[2].sh_name = static_cast<uint32_t>(1 + std::strlen(sectionName) + 1);
  sh[2].sh_type = SHT_STRTAB;
  sh[2].sh_offset = namesOffset;
  sh[2].sh_size = names.size();
  const auto* raw = reinterpret_cast<const uint8_t*>(sh);
  file.insert(file.end(), raw, raw + sizeof sh);
  std::memcpy(file.data(), &eh, sizeof eh);
  return file;
}

Bytes Text(const std::string& s) { return Bytes(s.begin(), s.end()); }

// VS_VERSIONINFO holding a fixed part with the given product version.
Bytes VersionBlock(uint32_t ms, uint32_t ls, uint16_t valueLength = 52) {
  // Three 16-bit fields take 6 bytes, the key with its terminator 32, and 2 bytes of padding bring
  // the fixed part to offset 40. Its thirteen 32-bit values take 52 bytes, which makes the total
  // of 92 written first.
  Bytes b;
  auto put16 = [&b](uint16_t v) {
    b.push_back(static_cast<uint8_t>(v));
    b.push_back(static_cast<uint8_t>(v >> 8));
  };
  put16(92);
  // A caller can pass 0 to claim that there is no fixed part while its bytes still follow, which
  // shows whether the reader obeys the length.
  put16(valueLength);
  put16(0);
  for (char c : std::string("VS_VERSION_INFO")) put16(static_cast<uint8_t>(c));
  put16(0);
  put16(0);
  // File and product version get the same pair of values.
  for (uint32_t v : {0xFEEF04BDu, 0x00010000u, ms, ls, ms, ls, 0x3Fu, 0u, 0x40004u, 1u, 0u, 0u, 0u})
    Put32(b, v);
  return b;
}

class ResourceFileTest : public ::testing::Test {
 protected:
  // The bytes travel as a string with a known length, so zeros inside them do not cut it short.
  std::string Write(const std::string& name, const Bytes& bytes) {
    std::string path = machine_.dir() + "/" + name;
    testing_support::WriteTextFile(path, std::string(bytes.begin(), bytes.end()));
    return path;
  }
  testing_support::TempMachine machine_;
};

TEST_F(ResourceFileTest, FindsResourcesInEveryBlockOfTheSection) {
  // Two blocks, as when two linked objects carry resources.
  Bytes section =
      MakeBlock({{"TXT", 474, Text("first")}, {"#16", 1, VersionBlock(0x10005, 0x401)}});
  Bytes second = MakeBlock({{"AVPAGE", 32782, Text("second block")}, {"TXT", 135, {}}});
  // The second block follows directly, since the first is already padded to a multiple of 16. A
  // reader that stopped after one block would miss AVPAGE and TXT 135.
  section.insert(section.end(), second.begin(), second.end());
  const std::string path = Write("two_blocks.exe", MakeElf(section));

  Bytes data;
  ASSERT_TRUE(platform::LoadFileResource(path, "TXT", 474, data));
  EXPECT_EQ(data, Text("first"));
  ASSERT_TRUE(platform::LoadFileResource(path, "avpage", 32782, data));
  EXPECT_EQ(data, Text("second block"));
  ASSERT_TRUE(platform::LoadFileResource(path, "TXT", 135, data));
  EXPECT_TRUE(data.empty());

  platform::FixedFileInfo info;
  ASSERT_TRUE(platform::GetFileVersionInfo(path, info));
  EXPECT_EQ(info.signature, 0xFEEF04BDu);
  EXPECT_EQ(info.productVersionMS, 0x10005u);
  EXPECT_EQ(info.productVersionLS, 0x401u);

  // TXT occurs in both blocks but 999 in neither, so the number is what is missing. For ICON the
  // type is missing, even though 474 exists under TXT.
  EXPECT_FALSE(platform::LoadFileResource(path, "TXT", 999, data));
  EXPECT_EQ(platform::GetLastError(), platform::ERROR_RESOURCE_NAME_NOT_FOUND);
  EXPECT_FALSE(platform::LoadFileResource(path, "ICON", 474, data));
  EXPECT_EQ(platform::GetLastError(), platform::ERROR_RESOURCE_TYPE_NOT_FOUND);
}

TEST_F(ResourceFileTest, RefusesFilesThatAreNotSoundProgramFiles) {
  // The damaged ELF files below are copies of this one with a single thing changed, so each
  // failure has one cause.
  Bytes good = MakeElf(MakeBlock({{"TXT", 474, Text("x")}}));

  Bytes elf32 = good;
  elf32[EI_CLASS] = ELFCLASS32;
  // The table is the last thing in the file, so the header stays whole and still points at the
  // full 192 bytes.
  Bytes cutTable(good.begin(), good.end() - 10);  // the section table runs past the end
  // Entry 1 is the resource section. Its size becomes 1 GiB while the file stays small. The table
  // offset may be read from the undamaged file, as the copy has the same one.
  Bytes sectionPastEnd = good;
  reinterpret_cast<Elf64_Shdr*>(sectionPastEnd.data() +
                                reinterpret_cast<Elf64_Ehdr*>(good.data())->e_shoff)[1]
      .sh_size = 1u << 30;

  Bytes blockTooLarge = MakeBlock({{"TXT", 474, Text("x")}});
  // The fourth byte of the size counts in steps of 16 MiB, so 112 bytes become 256 MiB and 112
  // bytes.
  blockTooLarge[16 + 3] = 0x10;  // block size beyond the section
  Bytes dataPastBlock = MakeBlock({{"TXT", 474, Text("x")}});
  // The first entry starts at 24 and its size field 8 bytes later; setting the third byte turns 1
  // into 65537.
  dataPastBlock[24 + 8 + 2] = 0x01;  // data size 64 KiB inside a small block
  Bytes unterminatedType = MakeBlock({{"TXT", 474, Text("x")}});
  // The type field is at byte 24 of the entry. Filling all 40 bytes leaves no terminator inside
  // it.
  std::memset(unterminatedType.data() + 24 + 24, 'A', 40);
  // The magic is right and the text is longer than a header, so only the count and size read from
  // it can give it away.
  Bytes garbage = Text("GLVRSRC1 is not the whole story");

  // The codes tell three stages apart: the file is no usable 64-bit ELF, the ELF has no resource
  // section, or the section's contents are broken. The name glaven_rsrcX begins with the right
  // name, so comparing only a prefix would fail here.
  const struct {
    const char* name;
    Bytes file;
    platform::DWORD error;
  } cases[] = {
      {"text.exe", Text("#!/bin/sh\necho not a program\n"), platform::ERROR_BAD_EXE_FORMAT},
      {"empty.exe", {}, platform::ERROR_BAD_EXE_FORMAT},
      {"elf32.exe", elf32, platform::ERROR_BAD_EXE_FORMAT},
      {"cut_table.exe", cutTable, platform::ERROR_BAD_EXE_FORMAT},
      {"section_past_end.exe", sectionPastEnd, platform::ERROR_BAD_EXE_FORMAT},
      {"other_section.exe", MakeElf(MakeBlock({{"TXT", 474, Text("x")}}), "glaven_rsrcX"),
       platform::ERROR_RESOURCE_DATA_NOT_FOUND},
      {"block_too_large.exe", MakeElf(blockTooLarge), platform::ERROR_INVALID_DATA},
      {"data_past_block.exe", MakeElf(dataPastBlock), platform::ERROR_INVALID_DATA},
      {"unterminated_type.exe", MakeElf(unterminatedType), platform::ERROR_INVALID_DATA},
      {"garbage_section.exe", MakeElf(garbage), platform::ERROR_INVALID_DATA},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Known contents, so that a partial write or a clearing on failure would be noticed.
    Bytes data = {1, 2, 3};
    EXPECT_FALSE(platform::LoadFileResource(Write(c.name, c.file), "TXT", 474, data));
    EXPECT_EQ(platform::GetLastError(), c.error);
    EXPECT_EQ(data, (Bytes{1, 2, 3})) << "nothing is handed out on failure";
  }

  Bytes data;
  EXPECT_FALSE(platform::LoadFileResource(machine_.dir() + "/missing.exe", "TXT", 474, data));
  EXPECT_EQ(platform::GetLastError(), platform::ERROR_FILE_NOT_FOUND);
}

TEST_F(ResourceFileTest, VersionInformationNeedsAVersionBlockWithAFixedPart) {
  platform::FixedFileInfo info;
  const std::string noVersion =
      Write("no_version.exe", MakeElf(MakeBlock({{"TXT", 474, Text("x")}})));
  EXPECT_FALSE(platform::GetFileVersionInfo(noVersion, info));
  EXPECT_EQ(platform::GetLastError(), platform::ERROR_RESOURCE_TYPE_NOT_FOUND);

  // With no resource section at all, the version query reports a missing type, while
  // LoadFileResource reports missing resource data for such a file.
  const std::string noResources = Write("no_resources.exe", MakeElf(Text("x"), ".data"));
  EXPECT_FALSE(platform::GetFileVersionInfo(noResources, info));
  EXPECT_EQ(platform::GetLastError(), platform::ERROR_RESOURCE_TYPE_NOT_FOUND);

  const std::string noFixedPart =
      Write("no_fixed_part.exe", MakeElf(MakeBlock({{"#16", 1, VersionBlock(1, 2, 0)}})));
  EXPECT_FALSE(platform::GetFileVersionInfo(noFixedPart, info));
  EXPECT_EQ(platform::GetLastError(), platform::ERROR_INVALID_DATA);

  Bytes shortBlock = VersionBlock(1, 2);
  // The fixed part starts at 40, so only 20 of its 52 bytes remain, while the length fields still
  // claim the full size.
  shortBlock.resize(60);
  const std::string truncated =
      Write("short_version.exe", MakeElf(MakeBlock({{"#16", 1, shortBlock}})));
  EXPECT_FALSE(platform::GetFileVersionInfo(truncated, info));
  EXPECT_EQ(platform::GetLastError(), platform::ERROR_INVALID_DATA);
}

TEST(OwnResourceTest, AProgramWithoutResourcesHasNone) {
  // This test program carries no resource section.
  Bytes data;
  // The missing section decides the code; neither the type nor the number is reported as unknown.
  EXPECT_FALSE(platform::LoadOwnResource("TXT", 474, data));
  EXPECT_EQ(platform::GetLastError(), platform::ERROR_RESOURCE_DATA_NOT_FOUND);
}

}  // namespace
