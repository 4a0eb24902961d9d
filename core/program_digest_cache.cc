#include "core/program_digest_cache.h"

#include <cstring>

#include "platform/file_handle.h"
#include "platform/files.h"
#include "platform/machine.h"
#include "platform/paths.h"

namespace {

// Magic (8 bytes), the data length (8, least significant byte first), the digest, the data.
constexpr uint8_t kMagic[8] = {'G', 'L', 'V', 'M', 'D', '5', 'C', 1};
constexpr size_t kHeadSize = sizeof kMagic + 8 + kMd5Size;

void WriteLe64(uint8_t* at, uint64_t value) {
  for (int i = 0; i < 8; ++i) at[i] = static_cast<uint8_t>(value >> (8 * i));
}

uint64_t ReadLe64(const uint8_t* at) {
  uint64_t value = 0;
  for (int i = 7; i >= 0; --i) value = value << 8 | at[i];
  return value;
}

bool IsFolder(const std::string& path) {
  const platform::DWORD attributes = platform::GetFileAttributes(path);
  return attributes != platform::INVALID_FILE_ATTRIBUTES &&
         (attributes & platform::FILE_ATTRIBUTE_DIRECTORY) != 0;
}

// The folder and the one that holds it (the cache home), made when missing.
bool MakeCacheFolder(const std::string& folder) {
  const std::string home = folder.substr(0, folder.find_last_of('/'));
  for (const std::string& path : {home, folder})
    if (!IsFolder(path) && !platform::CreateDirectory(path)) return false;
  return true;
}

}  // namespace

std::string ProgramDigestCachePath() {
  const std::string folder = platform::HostCacheFolder();
  return folder.empty() ? std::string() : folder + "/program_digest.cache";
}

bool FindCachedProgramDigest(const uint8_t* data, size_t size, uint8_t digest[kMd5Size]) {
  try {
    const std::string path = ProgramDigestCachePath();
    platform::File file;
    if (path.empty() || !file.Open(path, platform::GENERIC_READ,
                   platform::FILE_SHARE_READ, platform::Disposition::OpenExisting) ||
        file.SizeAtOpen() != kHeadSize + uint64_t{size})
      return false;
    // One view over head and bytes: what is compared and what is taken come from one file.
    platform::MappedView view;
    if (!file.Map(0, kHeadSize + size, view) || view.size() != kHeadSize + size) return false;
    const uint8_t* head = view.data();
    if (std::memcmp(head, kMagic, sizeof kMagic) != 0 || ReadLe64(head + sizeof kMagic) != size ||
        std::memcmp(head + kHeadSize, data, size) != 0)
      return false;
    std::memcpy(digest, head + sizeof kMagic + 8, kMd5Size);
    return true;
  } catch (...) {
    return false;
  }
}

void StoreCachedProgramDigest(const uint8_t* data, size_t size, const uint8_t digest[kMd5Size]) {
  try {
    const std::string folder = platform::HostCacheFolder();
    std::string partial;
    if (folder.empty() || !MakeCacheFolder(folder) ||
        !platform::GetTempFileName(folder, "pdc", partial))
      return;
    bool written = false;
    {
      platform::File file;
      uint8_t head[kHeadSize];
      std::memcpy(head, kMagic, sizeof kMagic);
      WriteLe64(head + sizeof kMagic, size);
      std::memcpy(head + sizeof kMagic + 8, digest, kMd5Size);
      written = file.Open(partial, platform::GENERIC_WRITE, 0, platform::Disposition::TruncateExisting) &&
                file.Write(head, sizeof head) && file.Write(data, size);
    }
    if (!written ||
        !platform::MoveFileEx(partial, ProgramDigestCachePath(), platform::MOVEFILE_REPLACE_EXISTING))
      platform::DeleteFile(partial);
  } catch (...) {
  }
}
