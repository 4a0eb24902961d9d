/*
 * Checks key blobs by their headers and exact size, and loads key files. ReadKeyFile does not look
 * at the layout, so IsKeyBlob has to be asked separately.
 */
#include "core/key_blob.h"

#include "core/package_layout.h"
#include "core/signature.h"
#include "platform/file_handle.h"

namespace key_blob {

using package_layout::ReadLe32;

size_t BlobSize(bool privateKey, unsigned bits) {
  // For 2048 bits a public blob has 20 + 256 = 276 bytes, a private one 276 + 5 * 128 + 256 =
  // 1172.
  return kBlobHeadSize + ModulusBytes(bits) + (privateKey ? 5 * HalfBytes(bits) + ModulusBytes(bits) : 0);
}

bool IsKeyBlob(const std::vector<uint8_t>& blob, bool privateKey) {
  // The header reads below reach up to byte 19, so a shorter blob must stop here.
  if (blob.size() < kBlobHeadSize) return false;
  const uint8_t* p = blob.data();
  uint32_t alg = ReadLe32(p + 4);
  if (p[0] != (privateKey ? kPrivateKeyBlob : kPublicKeyBlob) || p[1] != kBlobVersion ||
      (alg != kCalgRsaSign && alg != kCalgRsaKeyx))
    return false;
  if (ReadLe32(p + 8) != (privateKey ? kMagicPrivate : kMagicPublic)) return false;
  unsigned bits = ReadLe32(p + 12);
  if (bits < kMinBits || bits > kMaxBits || bits % 8 != 0 || ReadLe32(p + 16) == 0) return false;
  // An exact match: both a cut-off blob and one with extra bytes are refused.
  return blob.size() == BlobSize(privateKey, bits);
}

bool ReadKeyFile(const std::string& folder, const char* name, std::vector<uint8_t>& blob) {
  platform::File file;
  if (!file.Open(KeyFilePath(folder, name), platform::GENERIC_READ, platform::FILE_SHARE_READ,
                 platform::Disposition::OpenExisting))
    return false;
  uint64_t size = 0;
  // Far larger than any blob of a 16384-bit key: a wrong file is not read whole.
  if (!file.Size(size) || size > 64 * 1024) return false;
  blob.resize(static_cast<size_t>(size));
  return file.ReadExact(blob.data(), blob.size());
}

}  // namespace key_blob
