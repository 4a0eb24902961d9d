// The signature over Windows' CryptoAPI: its key blobs and its byte order are ours, so the
// bytes are those of the OpenSSL variant for the same key and data.
#include <algorithm>

#include "platform/win32/cryptoapi_rsa.h"
#include "core/key_blob.h"
#include "core/signature.h"
#include "core/verification_memo.h"

namespace {

using namespace key_blob;

// Both reasons for refusal end the same way: a file that was read but is no key blob of the wanted
// kind may still hold key bytes, so they are zeroed before the caller gets false.
bool LoadKeyBlob(const std::string& folder, bool privateKey, std::vector<uint8_t>& blob) {
  if (!ReadKeyFile(folder, privateKey ? kPrivateKeyFileName : kPublicKeyFileName, blob) ||
      !IsKeyBlob(blob, privateKey)) {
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
    // With size 0 the caller's data may be null, so the address of a static byte is passed along
    // with the length 0.
    static const uint8_t kNothing = 0;
    bool ok = cryptoapi_rsa::Sign(blob, size ? data : &kNothing, size, out);
    // Zeroed before the result is looked at, so a failed signing passes through here too.
    std::fill(blob.begin(), blob.end(), 0);
    // signatureLength still holds the capacity here. A 2048-bit key gives 256 bytes: with a
    // capacity of 128 this returns before the copy, leaving both buffer and length as they were.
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
    if (size == 0) data = &kNothing;
    CVerificationMemo& memo = CVerificationMemo::Process();
    // The key file has been read again by now, so a replaced key misses the memo even when
    // signature and data are unchanged.
    if (memo.Holds(blob, signature, signatureLength, data, size)) return true;
    // Counted before the outcome is known, so checks that fail are included.
    CountFullVerification();
    if (!cryptoapi_rsa::Verify(blob, data, size, signature, signatureLength)) return false;
    memo.Remember(blob, signature, signatureLength, data, size);
    return true;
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
    // 1024 passes; 1020 is refused because 1020 % 8 is 4.
    if (bits < 512 || bits > kMaxBits || bits % 8 != 0) return false;
    std::vector<uint8_t> priv, pub;
    if (!cryptoapi_rsa::Generate(bits, priv, pub) || !IsKeyBlob(priv, true) || !IsKeyBlob(pub, false)) {
      std::fill(priv.begin(), priv.end(), 0);
      return false;
    }
    // The outputs are assigned only once both blobs have passed, so a refusal leaves the caller's
    // vectors as they were.
    privateBlob = std::move(priv);
    publicBlob = std::move(pub);
    return true;
  } catch (...) {
    return false;
  }
}
