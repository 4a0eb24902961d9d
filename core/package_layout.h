#pragma once
// Byte layout of the package appended to an installer. Integers are unsigned 32-bit
// little-endian, texts UTF-16LE.
//
//   program part | file records ... | end record (14) | trailer head (24) | signature (S) | S (4)
//
// File record: OS code, data size (never 0), name length (bytes, terminator not counted),
// target path, 0x0000, data. End record: any OS code, data size 0, name length 2, two bytes.
// Trailer head: magic (16), program length, scripts flag (1), second flag (1), padding (2).
#include <cstddef>
#include <cstdint>

namespace package_layout {

constexpr uint8_t kMagic[16] = {0xe7, 0x17, 0xe4, 0x73, 0xe9, 0x95, 0x24, 0x4d,
                                0xb5, 0x06, 0x5d, 0x70, 0x1b, 0x8b, 0xff, 0x5a};

constexpr size_t kRecordHeaderSize = 12;  // OS code, data size, name length
constexpr size_t kTerminatorSize = 2;
constexpr size_t kEndRecordSize = 14;
constexpr size_t kTrailerHeadSize = 24;
constexpr size_t kSignatureLengthSize = 4;

// Offsets inside the trailer head.
constexpr size_t kTrailerProgramLength = 16;
constexpr size_t kTrailerScriptsFlag = 20;
constexpr size_t kTrailerSecondFlag = 21;

// Longest target path a record may carry, in bytes: Windows' longest path (32767 UTF-16 units).
// Paths are far shorter in practice; the bound only keeps a damaged length from being believed.
constexpr uint32_t kMaxNameLength = 2 * 32767;

// A signature longer than this is not read (an RSA key of 16384 bits signs in 2048 bytes).
constexpr uint32_t kMaxSignatureLength = 64 * 1024;

// Every size and offset of the format must fit in 32 bits.
constexpr uint64_t kMaxFileSize = 0xFFFFFFFFull;

// The OS code of the two optional scripts' records (core/product_files.h names them).
constexpr uint32_t kScriptOsCode = 3;

inline uint32_t ReadLe32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
         static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
}

inline void WriteLe32(uint8_t* p, uint32_t value) {
  p[0] = static_cast<uint8_t>(value);
  p[1] = static_cast<uint8_t>(value >> 8);
  p[2] = static_cast<uint8_t>(value >> 16);
  p[3] = static_cast<uint8_t>(value >> 24);
}

}  // namespace package_layout
