/*
 * Signs, verifies and generates keys for RSA with MD5 through CryptoAPI. Each call acquires its
 * own provider, places a key in it and drops everything on return, so no key outlives a call.
 * Callers of the wrappers declare the provider first: locals die in reverse order, and key and
 * hash handles must go before their provider is released.
 */
#include "platform/win32/cryptoapi_rsa.h"

#include <windows.h>
#include <wincrypt.h>

namespace cryptoapi_rsa {

namespace {

// A key-less provider for the length of one call; the enhanced one takes keys up to 16384 bits.
class Provider {
 public:
  Provider() {
    if (!::CryptAcquireContextW(&handle_, nullptr, MS_ENHANCED_PROV_W, PROV_RSA_FULL,
                                CRYPT_VERIFYCONTEXT | CRYPT_SILENT))
      handle_ = 0;
  }
  ~Provider() {
    if (handle_) ::CryptReleaseContext(handle_, 0);
  }
  HCRYPTPROV get() const { return handle_; }

 private:
  HCRYPTPROV handle_ = 0;
};

class Key {
 public:
  ~Key() {
    if (handle) ::CryptDestroyKey(handle);
  }
  HCRYPTKEY handle = 0;
};

class Hash {
 public:
  ~Hash() {
    if (handle) ::CryptDestroyHash(handle);
  }
  HCRYPTHASH handle = 0;
};

// CryptHashData takes a 32-bit length, so the data goes in as pieces of at most 1 GiB: 2.5 GiB
// makes three calls. Empty data skips the loop and leaves the hash of nothing.
bool Md5(const Provider& provider, const uint8_t* data, size_t size, Hash& hash) {
  if (!::CryptCreateHash(provider.get(), CALG_MD5, 0, 0, &hash.handle)) return false;
  while (size > 0) {
    DWORD part = size > (1u << 30) ? (1u << 30) : static_cast<DWORD>(size);
    if (!::CryptHashData(hash.handle, data, part, 0)) return false;
    data += part;
    size -= part;
  }
  return true;
}

bool Import(const Provider& provider, const std::vector<uint8_t>& blob, Key& key) {
  return provider.get() &&
         ::CryptImportKey(provider.get(), blob.data(), static_cast<DWORD>(blob.size()), 0, 0,
                          &key.handle);
}

// Which key pair of the provider a blob is: its algorithm says whether it is the signature or the exchange key.
DWORD KeyPairOf(const std::vector<uint8_t>& blob) {
  // Bytes 4 to 7 of the blob header hold the algorithm, least significant first: 00 A4 00 00 reads
  // as 0xA400, CALG_RSA_KEYX. The blob must hold at least 8 bytes.
  ALG_ID alg = blob[4] | (blob[5] << 8) | (blob[6] << 16) | (static_cast<ALG_ID>(blob[7]) << 24);
  return alg == CALG_RSA_KEYX ? AT_KEYEXCHANGE : AT_SIGNATURE;
}

// The first call asks only for the size; the second may write less, hence the second resize.
bool Export(HCRYPTKEY key, DWORD type, std::vector<uint8_t>& blob) {
  DWORD size = 0;
  if (!::CryptExportKey(key, 0, type, 0, nullptr, &size)) return false;
  blob.resize(size);
  if (!::CryptExportKey(key, 0, type, 0, blob.data(), &size)) return false;
  blob.resize(size);
  return true;
}

}  // namespace

bool Sign(const std::vector<uint8_t>& privateBlob, const uint8_t* data, size_t size,
          std::vector<uint8_t>& signature) {
  Provider provider;
  Key key;
  Hash hash;
  if (!Import(provider, privateBlob, key) || !Md5(provider, data, size, hash)) return false;
  DWORD length = 0;
  // CryptSignHash picks its key by pair, not by handle, so this must name the pair that the import
  // filled.
  DWORD keyPair = KeyPairOf(privateBlob);
  if (!::CryptSignHashW(hash.handle, keyPair, nullptr, 0, nullptr, &length)) return false;
  signature.resize(length);
  if (!::CryptSignHashW(hash.handle, keyPair, nullptr, 0, signature.data(), &length)) return false;
  signature.resize(length);
  return true;
}

bool Verify(const std::vector<uint8_t>& publicBlob, const uint8_t* data, size_t size,
            const uint8_t* signature, uint32_t signatureLength) {
  Provider provider;
  Key key;
  Hash hash;
  // Import comes first because it also checks that the provider was acquired, which Md5 does not.
  return Import(provider, publicBlob, key) && Md5(provider, data, size, hash) &&
         ::CryptVerifySignatureW(hash.handle, signature, signatureLength, key.handle, nullptr, 0);
}

bool Generate(unsigned bits, std::vector<uint8_t>& privateBlob, std::vector<uint8_t>& publicBlob) {
  Provider provider;
  Key key;
  if (!provider.get() ||
      !::CryptGenKey(provider.get(), AT_SIGNATURE, (static_cast<DWORD>(bits) << 16) | CRYPT_EXPORTABLE,
                     &key.handle))
    return false;
  return Export(key.handle, PRIVATEKEYBLOB, privateBlob) && Export(key.handle, PUBLICKEYBLOB, publicBlob);
}

}  // namespace cryptoapi_rsa
