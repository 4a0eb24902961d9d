#pragma once
// The MD5 digest of the program part signed last, kept by the builder in the host's cache
// folder (ProgramDigestCachePath) with a copy of the bytes it was taken over: a rebuild from the same
// program finds the digest by comparing the bytes (far cheaper than the digest itself) instead
// of computing it again. The cache never decides alone: any byte that differs, a damaged or
// foreign file, or one that cannot be read means a miss. Neither function throws; a cache that
// cannot be written is simply not written.
#include <cstddef>
#include <cstdint>
#include <string>

// Data shorter than this is digested each time: the digest costs less than the cache.
constexpr size_t kProgramDigestCacheMinSize = 256 * 1024;
constexpr size_t kMd5Size = 16;

// "program_digest.cache" in platform::HostCacheFolder(); empty where there is none.
std::string ProgramDigestCachePath();

// True with the digest when the cache holds exactly size bytes equal to data.
bool FindCachedProgramDigest(const uint8_t* data, size_t size, uint8_t digest[kMd5Size]);
// Replaces the cache by data and its digest (written whole under a unique name first, then
// renamed over the cache, so that a reader sees the old file or the new one).
void StoreCachedProgramDigest(const uint8_t* data, size_t size, const uint8_t digest[kMd5Size]);
