#include "testing/windows_program.h"

#include <cstring>


namespace testing_support {
namespace {

// The checksum a linker writes: the 16-bit words with the carries folded back in, plus the length.
uint32_t LinkerChecksum(const std::vector<uint8_t>& image) {
  uint64_t sum = 0;
  for (size_t i = 0; i + 1 < image.size(); i += 2) sum += image[i] | image[i + 1] << 8;
  while (sum >> 16) sum = (sum & 0xFFFF) + (sum >> 16);
  return static_cast<uint32_t>(sum + image.size());
}

}  // namespace

std::vector<uint8_t> MinimalWindowsProgram() {
  constexpr uint32_t kFileAlignment = 0x200, kSectionAlignment = 0x1000;
  constexpr uint32_t kPe = 0x40, kOptional = kPe + 24, kSection = kOptional + 240;
  std::vector<uint8_t> image(2 * kFileAlignment, 0);
  auto put = [&image](uint32_t at, uint64_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) image[at + i] = static_cast<uint8_t>(value >> (8 * i));
  };
  image[0] = 'M';
  image[1] = 'Z';
  put(0x3C, kPe, 4);
  std::memcpy(image.data() + kPe, "PE\0\0", 4);
  put(kPe + 4, 0x8664, 2);       // x86-64
  put(kPe + 6, 1, 2);            // one section
  put(kPe + 20, 240, 2);         // size of the optional header
  put(kPe + 22, 0x22, 2);        // executable, large addresses
  put(kOptional, 0x20B, 2);      // PE32+
  put(kOptional + 4, kFileAlignment, 4);       // size of code
  put(kOptional + 16, kSectionAlignment, 4);   // entry point
  put(kOptional + 20, kSectionAlignment, 4);   // base of code
  put(kOptional + 24, 0x140000000ull, 8);      // image base
  put(kOptional + 32, kSectionAlignment, 4);
  put(kOptional + 36, kFileAlignment, 4);
  put(kOptional + 40, 5, 2);                   // operating system 5.2
  put(kOptional + 42, 2, 2);
  put(kOptional + 48, 5, 2);                   // subsystem 5.2
  put(kOptional + 50, 2, 2);
  put(kOptional + 56, 2 * kSectionAlignment, 4);  // size of image
  put(kOptional + 60, kFileAlignment, 4);         // size of headers
  put(kOptional + 68, 3, 2);                      // console subsystem
  put(kOptional + 72, 0x100000, 8);               // stack and heap, reserve and commit
  put(kOptional + 80, 0x1000, 8);
  put(kOptional + 88, 0x100000, 8);
  put(kOptional + 96, 0x1000, 8);
  put(kOptional + 108, 16, 4);                    // directory entries
  std::memcpy(image.data() + kSection, ".text", 5);
  put(kSection + 8, kFileAlignment, 4);           // virtual size
  put(kSection + 12, kSectionAlignment, 4);       // virtual address
  put(kSection + 16, kFileAlignment, 4);          // raw size
  put(kSection + 20, kFileAlignment, 4);          // raw offset
  put(kSection + 36, 0x60000020, 4);              // code, execute, read
  const uint8_t code[] = {0x31, 0xC0, 0xC3};      // xor eax, eax; ret
  std::memcpy(image.data() + kFileAlignment, code, sizeof code);
  put(kWindowsProgramChecksumOffset, LinkerChecksum(image), 4);
  return image;
}

}  // namespace testing_support
