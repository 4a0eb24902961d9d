#pragma once
// The key blob layout both signature variants read and write: an 8-byte blob header, the
// 12-byte RSA key header, then the numbers, each least significant byte first.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace key_blob {

constexpr uint8_t kPublicKeyBlob = 6;
constexpr uint8_t kPrivateKeyBlob = 7;
constexpr uint8_t kBlobVersion = 2;
constexpr uint32_t kCalgRsaSign = 0x2400;
constexpr uint32_t kCalgRsaKeyx = 0xA400;
constexpr uint32_t kMagicPublic = 0x31415352;   // "RSA1"
constexpr uint32_t kMagicPrivate = 0x32415352;  // "RSA2"
constexpr size_t kBlobHeadSize = 20;
constexpr unsigned kMinBits = 384;
constexpr unsigned kMaxBits = 16384;

inline size_t ModulusBytes(unsigned bits) { return (bits + 7) / 8; }
inline size_t HalfBytes(unsigned bits) { return (bits + 15) / 16; }

// Bytes of a whole blob of the kind for a key of bits.
size_t BlobSize(bool privateKey, unsigned bits);

// True when blob is a well-formed blob of the kind: headers, key length, exponent, size.
bool IsKeyBlob(const std::vector<uint8_t>& blob, bool privateKey);

// Reads folder's key file name whole into blob; false when it is missing, unreadable or far
// too large to be a key.
bool ReadKeyFile(const std::string& folder, const char* name, std::vector<uint8_t>& blob);

}  // namespace key_blob
