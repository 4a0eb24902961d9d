#pragma once
// The smallest Windows program that code-signing tools take: a 64-bit PE image whose one
// section returns 0, with its checksum set as a linker sets it. Tests append packages and
// certificate tables to it and change its certificate table entry.
#include <cstdint>
#include <vector>

namespace testing_support {

std::vector<uint8_t> MinimalWindowsProgram();

// Where its header keeps the checksum and the certificate table entry (table offset, size).
constexpr uint32_t kWindowsProgramChecksumOffset = 0x40 + 24 + 64;
constexpr uint32_t kWindowsProgramCertificateEntryOffset = 0x40 + 24 + 112 + 8 * 4;

}  // namespace testing_support
