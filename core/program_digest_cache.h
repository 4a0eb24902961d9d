#pragma once
// The MD5 digest of the program part last signed with a key folder's private key, kept in the
// file "program_digest.cache" beside the key with a copy of the bytes it was taken over: a
// rebuild from the same program finds the digest by comparing the bytes (far cheaper than the
// digest itself) instead of computing it again. The cache never decides alone: any byte that
// differs, a damaged or foreign file, or one that cannot be read means a miss. Neither function
// throws; a cache that cannot be written is simply not written.
#include <cstddef>
#include <cstdint>
#include <string>

constexpr const char* kProgramDigestCacheFileName = "program_digest.cache";
// Data shorter than this is digested each time: the digest costs less than the cache.
constexpr size_t kProgramDigestCacheMinSize = 256 * 1024;
constexpr size_t kMd5Size = 16;

// True with the digest when folder's cache holds exactly size bytes equal to data.
bool FindCachedProgramDigest(const std::string& folder, const uint8_t* data, size_t size,
                             uint8_t digest[kMd5Size]);
// Replaces folder's cache by data and its digest (written whole under a unique name first,
// then renamed over the cache, so that a reader sees the old file or the new one).
void StoreCachedProgramDigest(const std::string& folder, const uint8_t* data, size_t size,
                              const uint8_t digest[kMd5Size]);
