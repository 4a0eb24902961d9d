// The signature over Windows' CryptoAPI: its key blobs and its byte order are ours, so the
// bytes are those of the OpenSSL variant for the same key and data.
#include <algorithm>

#include "core/cryptoapi_rsa.h"
#include "core/package_layout.h"
#include "core/signature.h"
#include "platform/file_handle.h"

namespace {

using package_layout::ReadLe32;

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

size_t ModulusBytes(unsigned bits) { return (bits + 7) / 8; }
size_t HalfBytes(unsigned bits) { return (bits + 15) / 16; }

// The checks of the OpenSSL variant, so that both take and refuse the same blobs.
bool IsKeyBlob(const std::vector<uint8_t>& blob, bool privateKey) {
  if (blob.size() < kBlobHeadSize) return false;
  const uint8_t* p = blob.data();
  uint32_t alg = ReadLe32(p + 4);
  if (p[0] != (privateKey ? kPrivateKeyBlob : kPublicKeyBlob) || p[1] != kBlobVersion ||
      (alg != kCalgRsaSign && alg != kCalgRsaKeyx))
    return false;
  if (ReadLe32(p + 8) != (privateKey ? kMagicPrivate : kMagicPublic)) return false;
  unsigned bits = ReadLe32(p + 12);
  if (bits < kMinBits || bits > kMaxBits || bits % 8 != 0 || ReadLe32(p + 16) == 0) return false;
  size_t expected = kBlobHeadSize + ModulusBytes(bits) +
                    (privateKey ? 5 * HalfBytes(bits) + ModulusBytes(bits) : 0);
  return blob.size() == expected;
}

bool LoadKeyBlob(const std::string& folder, bool privateKey, std::vector<uint8_t>& blob) {
  platform::File file;
  if (!file.Open(KeyFilePath(folder, privateKey ? kPrivateKeyFileName : kPublicKeyFileName),
                 platform::GENERIC_READ, platform::FILE_SHARE_READ,
                 platform::Disposition::OpenExisting))
    return false;
  uint64_t size = 0;
  // Far larger than any blob of a 16384-bit key: a wrong file is not read whole.
  if (!file.Size(size) || size > 64 * 1024) return false;
  blob.resize(static_cast<size_t>(size));
  if (!file.ReadExact(blob.data(), blob.size()) || !IsKeyBlob(blob, privateKey)) {
    std::fill(blob.begin(), blob.end(), 0);
    return false;
  }
  return true;
}

}  // namespace

bool SignData(const uint8_t* data, size_t size, uint8_t* signature, uint32_t& signatureLength,
              const std::string& privateKeyFolder) {
  try {
    std::vector<uint8_t> blob, out;
    if (!LoadKeyBlob(privateKeyFolder, true, blob)) return false;
    static const uint8_t kNothing = 0;
    bool ok = cryptoapi_rsa::Sign(blob, size ? data : &kNothing, size, out);
    std::fill(blob.begin(), blob.end(), 0);
    if (!ok || out.empty() || out.size() > signatureLength) return false;
    std::copy(out.begin(), out.end(), signature);
    signatureLength = static_cast<uint32_t>(out.size());
    return true;
  } catch (...) {
    return false;
  }
}

bool VerifyData(const uint8_t* data, size_t size, const uint8_t* signature,
                uint32_t signatureLength, const std::string& publicKeyFolder) {
  try {
    std::vector<uint8_t> blob;
    if (!signature || signatureLength == 0 || !LoadKeyBlob(publicKeyFolder, false, blob))
      return false;
    static const uint8_t kNothing = 0;
    return cryptoapi_rsa::Verify(blob, size ? data : &kNothing, size, signature, signatureLength);
  } catch (...) {
    return false;
  }
}

bool IsPublicKeyUsable(const std::string& publicKeyFolder) {
  try {
    std::vector<uint8_t> blob;
    return LoadKeyBlob(publicKeyFolder, false, blob);
  } catch (...) {
    return false;
  }
}

bool GenerateKeyBlobs(unsigned bits, std::vector<uint8_t>& privateBlob,
                      std::vector<uint8_t>& publicBlob) {
  try {
    if (bits < 512 || bits > kMaxBits || bits % 8 != 0) return false;
    std::vector<uint8_t> priv, pub;
    if (!cryptoapi_rsa::Generate(bits, priv, pub) || !IsKeyBlob(priv, true) || !IsKeyBlob(pub, false)) {
      std::fill(priv.begin(), priv.end(), 0);
      return false;
    }
    privateBlob = std::move(priv);
    publicBlob = std::move(pub);
    return true;
  } catch (...) {
    return false;
  }
}
