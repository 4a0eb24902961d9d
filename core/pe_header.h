#pragma once
// What the header of a Windows (PE) program says of its code signature: where its certificate
// table lies (data directory entry 4, whose offset is a file offset), and where the checksum
// field is that code-signing rewrites together with that entry. The bytes come from outside, so
// every offset is checked against what the file holds before it is used.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

struct PeHeaderFields {
  uint64_t checksumOffset = 0;  // the optional header's CheckSum (4 bytes)
  uint64_t entryOffset = 0;     // the certificate table entry (8 bytes: table offset, table size)
  uint32_t tableOffset = 0;     // as the entry holds them; size 0: no certificate table
  uint32_t tableSize = 0;
};

// Reads up to size bytes at offset into buffer and returns how many the file holds there (a
// reader that meets a read error throws).
using ReadBytesAt = std::function<size_t(uint64_t offset, uint8_t* buffer, size_t size)>;

// True when the first fileSize bytes that read gives are a PE program whose optional header has
// a certificate table entry. Anything else (no "MZ", no "PE\0\0" where the DOS header points, an
// unknown optional header, fewer than 5 directory entries, headers cut off) is false.
bool ReadPeHeaderFields(const ReadBytesAt& read, uint64_t fileSize, PeHeaderFields& fields);

// What is wrong with the certificate table that a non-empty entry names, in a file of fileSize
// bytes: empty when the table lies inside the file, after the entry, on 8 bytes, and holds at
// least one certificate entry's header.
std::string CertificateTableFault(const PeHeaderFields& fields, uint64_t fileSize);

// Code-signing tools put up to this many zero bytes before the table, so that it starts on a
// multiple of 8.
constexpr uint32_t kCertificateTableMaxPadding = 7;

// The PE checksum of an image (its CheckSum field counted as 0), as linkers write it: the
// 16-bit words summed with the carries folded back in, plus the image's length.
uint32_t PeChecksum(const uint8_t* image, size_t size, uint64_t checksumOffset);
