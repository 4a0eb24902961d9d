/*
 * Finds a named section in a 64-bit little-endian ELF file and returns where its bytes lie. The
 * search reads the file header, then the first section header, then the whole section table and
 * the name table, checking each range against the file size before reading it. A malformed file
 * and a missing section give different errors, so callers can tell them apart.
 */
#include "platform/posix/descriptor_io.h"
#include "platform/posix/elf_sections.h"

#include <elf.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

#include "platform/posix/errno_map.h"

namespace platform::posix {

namespace {

// A section header table larger than this is not one a compiler writes.
constexpr uint64_t kMaxSectionCount = 1u << 20;

}  // namespace

bool ReadFileAt(int fd, uint64_t offset, void* buffer, size_t size) {
  size_t read = 0;
  if (!ReadUpToAt(fd, offset, buffer, size, read)) return FailFromErrno();
  // Fewer bytes than asked for means the file ends too early, which counts as a bad format and not
  // as an I/O error.
  return read == size || Fail(ERROR_BAD_EXE_FORMAT);
}

namespace {

// Whether [offset, offset + size) lies inside a file of fileSize bytes, without overflow.
bool InsideFile(uint64_t offset, uint64_t size, uint64_t fileSize) {
  // The first test keeps the subtraction from wrapping, and offset + size is never formed. For a
  // file of 100 bytes, offset 90 allows a size of at most 10.
  return offset <= fileSize && size <= fileSize - offset;
}

}  // namespace

bool FindElfSection(int fd, uint64_t fileSize, const char* name, ElfSection& section) {
  Elf64_Ehdr header;
  if (fileSize < sizeof header) return Fail(ERROR_BAD_EXE_FORMAT);
  if (!ReadFileAt(fd, 0, &header, sizeof header)) return false;
  if (std::memcmp(header.e_ident, ELFMAG, SELFMAG) != 0 || header.e_ident[EI_CLASS] != ELFCLASS64 ||
      header.e_ident[EI_DATA] != ELFDATA2LSB || header.e_shoff == 0 ||
      header.e_shentsize != sizeof(Elf64_Shdr))
    return Fail(ERROR_BAD_EXE_FORMAT);

  // The first section header is needed before the count is known, so its range is checked on its
  // own.
  if (!InsideFile(header.e_shoff, sizeof(Elf64_Shdr), fileSize)) return Fail(ERROR_BAD_EXE_FORMAT);
  Elf64_Shdr first;
  if (!ReadFileAt(fd, header.e_shoff, &first, sizeof first)) return false;
  // Counts that do not fit the header are kept in the first section header.
  uint64_t count = header.e_shnum != 0 ? header.e_shnum : first.sh_size;
  uint64_t namesIndex = header.e_shstrndx != SHN_XINDEX ? header.e_shstrndx : first.sh_link;
  // The cap on count is tested before the multiplication: at most 2^20 headers of 64 bytes make 64
  // MiB, so the product cannot overflow.
  if (count == 0 || count > kMaxSectionCount || namesIndex >= count ||
      !InsideFile(header.e_shoff, count * sizeof(Elf64_Shdr), fileSize))
    return Fail(ERROR_BAD_EXE_FORMAT);

  std::vector<Elf64_Shdr> sections(static_cast<size_t>(count));
  if (!ReadFileAt(fd, header.e_shoff, sections.data(), sections.size() * sizeof(Elf64_Shdr)))
    return false;

  const Elf64_Shdr& namesHeader = sections[static_cast<size_t>(namesIndex)];
  // A NOBITS section takes up no bytes in the file, so its offset and size describe nothing that
  // could be read.
  if (namesHeader.sh_type == SHT_NOBITS ||
      !InsideFile(namesHeader.sh_offset, namesHeader.sh_size, fileSize) ||
      namesHeader.sh_size > (64u << 20))
    return Fail(ERROR_BAD_EXE_FORMAT);
  std::vector<char> names(static_cast<size_t>(namesHeader.sh_size));
  if (!names.empty() && !ReadFileAt(fd, namesHeader.sh_offset, names.data(), names.size()))
    return false;

  const size_t nameLength = std::strlen(name);
  for (const Elf64_Shdr& s : sections) {
    // The name and its NUL must both fit in the table. With 10 bytes of names, offset 5 and a name
    // of 5 characters, only 5 bytes remain and the entry is skipped.
    if (s.sh_name >= names.size() || names.size() - s.sh_name <= nameLength) continue;
    const char* candidate = names.data() + s.sh_name;
    // The NUL test demands a full match; without it ".text" would also match ".text.hot".
    if (std::memcmp(candidate, name, nameLength) != 0 || candidate[nameLength] != '\0') continue;
    // The first section with the name decides: if its range is bad the search fails instead of
    // trying later ones.
    if (s.sh_type == SHT_NOBITS || !InsideFile(s.sh_offset, s.sh_size, fileSize))
      return Fail(ERROR_BAD_EXE_FORMAT);
    // section is written only on success.
    section.offset = s.sh_offset;
    section.size = s.sh_size;
    return true;
  }
  return Fail(ERROR_RESOURCE_DATA_NOT_FOUND);
}

}  // namespace platform::posix
