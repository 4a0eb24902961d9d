#include "core/signature.h"

#include <algorithm>
#include <memory>

#include <openssl/bn.h>
#include <openssl/core_names.h>
#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/param_build.h>
#include <openssl/rsa.h>

#include "core/key_blob.h"
#include "core/package_layout.h"
#include "core/program_digest_cache.h"
#include "core/verification_memo.h"

namespace {

using package_layout::ReadLe32;
using package_layout::WriteLe32;

using namespace key_blob;

struct PkeyFree {
  void operator()(EVP_PKEY* p) const { EVP_PKEY_free(p); }
};
struct PkeyCtxFree {
  void operator()(EVP_PKEY_CTX* p) const { EVP_PKEY_CTX_free(p); }
};
struct MdCtxFree {
  void operator()(EVP_MD_CTX* p) const { EVP_MD_CTX_free(p); }
};
// Wipes the number before freeing it, because some of them are parts of a private key.
struct BnFree {
  void operator()(BIGNUM* p) const { BN_clear_free(p); }
};
struct ParamBldFree {
  void operator()(OSSL_PARAM_BLD* p) const { OSSL_PARAM_BLD_free(p); }
};
struct ParamFree {
  void operator()(OSSL_PARAM* p) const { OSSL_PARAM_free(p); }
};
using Pkey = std::unique_ptr<EVP_PKEY, PkeyFree>;
using Bn = std::unique_ptr<BIGNUM, BnFree>;

// The format fixes RSA with MD5 from the default provider: the system's configuration (read
// from several files at the first call otherwise) can only slow that down or, with a policy
// that forbids MD5, make the signature impossible. False when the library cannot start.
bool LibraryReady() {
  static const bool ready = OPENSSL_init_crypto(OPENSSL_INIT_NO_LOAD_CONFIG, nullptr) == 1;
  return ready;
}

// Parses a blob of the given kind into an OpenSSL key; null when it is not one.
Pkey KeyFromBlob(const std::vector<uint8_t>& blob, bool privateKey) {
  // Must come first: the reads below use fixed offsets and widths and do not compare them with the
  // blob's size.
  if (!IsKeyBlob(blob, privateKey)) return nullptr;
  const uint8_t* p = blob.data();
  unsigned bits = ReadLe32(p + 12);
  uint32_t exponent = ReadLe32(p + 16);

  const uint8_t* at = p + kBlobHeadSize;
  // Reads the next n bytes as a little-endian number and moves on, so the order of the calls is
  // the order of the fields in the blob.
  auto take = [&at](size_t n) {
    Bn bn(BN_lebin2bn(at, static_cast<int>(n), nullptr));
    at += n;
    return bn;
  };
  Bn n = take(ModulusBytes(bits));
  Bn e(BN_new());
  if (!n || !e || !BN_set_word(e.get(), exponent)) return nullptr;
  std::unique_ptr<OSSL_PARAM_BLD, ParamBldFree> build(OSSL_PARAM_BLD_new());
  if (!build || !OSSL_PARAM_BLD_push_BN(build.get(), OSSL_PKEY_PARAM_RSA_N, n.get()) ||
      !OSSL_PARAM_BLD_push_BN(build.get(), OSSL_PKEY_PARAM_RSA_E, e.get()))
    return nullptr;
  // Declared outside the block below because the builder keeps pointers to the numbers until
  // OSSL_PARAM_BLD_to_param copies them.
  Bn parts[6];
  if (privateKey) {
    // The order is p, q, dp, dq and qinv at half width, then d at full width, as GenerateKeyBlobs
    // writes them.
    for (int i = 0; i < 5; ++i) parts[i] = take(HalfBytes(bits));
    parts[5] = take(ModulusBytes(bits));
    for (const Bn& part : parts)
      if (!part) return nullptr;
    if (!OSSL_PARAM_BLD_push_BN(build.get(), OSSL_PKEY_PARAM_RSA_FACTOR1, parts[0].get()) ||
        !OSSL_PARAM_BLD_push_BN(build.get(), OSSL_PKEY_PARAM_RSA_FACTOR2, parts[1].get()) ||
        !OSSL_PARAM_BLD_push_BN(build.get(), OSSL_PKEY_PARAM_RSA_EXPONENT1, parts[2].get()) ||
        !OSSL_PARAM_BLD_push_BN(build.get(), OSSL_PKEY_PARAM_RSA_EXPONENT2, parts[3].get()) ||
        !OSSL_PARAM_BLD_push_BN(build.get(), OSSL_PKEY_PARAM_RSA_COEFFICIENT1, parts[4].get()) ||
        !OSSL_PARAM_BLD_push_BN(build.get(), OSSL_PKEY_PARAM_RSA_D, parts[5].get()))
      return nullptr;
  }
  std::unique_ptr<OSSL_PARAM, ParamFree> params(OSSL_PARAM_BLD_to_param(build.get()));
  std::unique_ptr<EVP_PKEY_CTX, PkeyCtxFree> ctx(EVP_PKEY_CTX_new_from_name(nullptr, "RSA", nullptr));
  if (!params || !ctx || EVP_PKEY_fromdata_init(ctx.get()) <= 0) return nullptr;
  EVP_PKEY* key = nullptr;
  if (EVP_PKEY_fromdata(ctx.get(), &key, privateKey ? EVP_PKEY_KEYPAIR : EVP_PKEY_PUBLIC_KEY,
                        params.get()) <= 0)
    return nullptr;
  return Pkey(key);
}

Pkey LoadKey(const std::string& folder, bool privateKey) {
  std::vector<uint8_t> blob;
  if (!ReadKeyFile(folder, privateKey ? kPrivateKeyFileName : kPublicKeyFileName, blob))
    return nullptr;
  Pkey key = KeyFromBlob(blob, privateKey);
  // The key object has its own copy of the numbers, so the raw bytes are overwritten before the
  // buffer is freed.
  std::fill(blob.begin(), blob.end(), 0);
  return key;
}

bool AppendNumber(std::vector<uint8_t>& out, const BIGNUM* bn, size_t width) {
  size_t at = out.size();
  out.resize(at + width);
  // Pads with zero bytes at the high end, so a 63-byte number still fills a field of 64 and later
  // fields keep their offsets. A number too large for the width gives -1 and thus false.
  return bn && BN_bn2lebinpad(bn, out.data() + at, static_cast<int>(width)) == static_cast<int>(width);
}

void AppendHead(std::vector<uint8_t>& out, bool privateKey, unsigned bits) {
  // The two bytes after the version stay zero. The bit length at 12 and the exponent at 16 are
  // where KeyFromBlob reads them.
  uint8_t head[kBlobHeadSize] = {privateKey ? kPrivateKeyBlob : kPublicKeyBlob, kBlobVersion, 0, 0};
  WriteLe32(head + 4, kCalgRsaSign);
  WriteLe32(head + 8, privateKey ? kMagicPrivate : kMagicPublic);
  WriteLe32(head + 12, bits);
  // Must equal the exponent that GenerateKeyBlobs sets for the new key, as it is not read back
  // from the key.
  WriteLe32(head + 16, 65537);
  out.insert(out.end(), head, head + kBlobHeadSize);
}

bool GetNumber(EVP_PKEY* key, const char* name, Bn& out) {
  // Starting from null makes OpenSSL allocate the number, which the caller then owns; out takes it
  // over.
  BIGNUM* bn = nullptr;
  if (EVP_PKEY_get_bn_param(key, name, &bn) <= 0) return false;
  out.reset(bn);
  return true;
}

}  // namespace

bool SignData(const uint8_t* data, size_t size, uint8_t* signature, uint32_t& signatureLength,
              const std::string& privateKeyFolder) {
  try {
    if (!LibraryReady()) return false;
    Pkey key = LoadKey(privateKeyFolder, true);
    if (!key) return false;
    int keyBytes = EVP_PKEY_get_size(key.get());
    if (keyBytes <= 0 || static_cast<uint32_t>(keyBytes) > signatureLength) return false;
    static const uint8_t kNothing = 0;
    if (size == 0) data = &kNothing;
    // The digest first, then the signature over it: the same bytes as signing the data at once.
    uint8_t digest[kMd5Size];
    const bool cacheable = size >= kProgramDigestCacheMinSize;
    if (!cacheable || !FindCachedProgramDigest(data, size, digest)) {
      unsigned int digestLength = 0;
      if (EVP_Digest(data, size, digest, &digestLength, EVP_md5(), nullptr) <= 0 ||
          digestLength != kMd5Size)
        return false;
      if (cacheable) StoreCachedProgramDigest(data, size, digest);
    }
    std::unique_ptr<EVP_PKEY_CTX, PkeyCtxFree> ctx(EVP_PKEY_CTX_new(key.get(), nullptr));
    if (!ctx || EVP_PKEY_sign_init(ctx.get()) <= 0 ||
        EVP_PKEY_CTX_set_rsa_padding(ctx.get(), RSA_PKCS1_PADDING) <= 0 ||
        EVP_PKEY_CTX_set_signature_md(ctx.get(), EVP_md5()) <= 0)
      return false;
    std::vector<uint8_t> out(static_cast<size_t>(keyBytes));
    size_t outLength = out.size();
    if (EVP_PKEY_sign(ctx.get(), out.data(), &outLength, digest, sizeof digest) <= 0) return false;
    if (outLength != out.size()) return false;
    // The platform's signing service gives the number least significant byte first.
    std::reverse_copy(out.begin(), out.end(), signature);
    signatureLength = static_cast<uint32_t>(outLength);
    return true;
  } catch (...) {
    return false;
  }
}

bool VerifyData(const uint8_t* data, size_t size, const uint8_t* signature,
                uint32_t signatureLength, const std::string& publicKeyFolder) {
  try {
    if (signatureLength == 0 || !signature) return false;
    static const uint8_t kNothing = 0;
    if (size == 0) data = &kNothing;
    std::vector<uint8_t> blob;
    if (!ReadKeyFile(publicKeyFolder, kPublicKeyFileName, blob)) return false;
    CVerificationMemo& memo = CVerificationMemo::Process();
    if (memo.Holds(blob, signature, signatureLength, data, size)) return true;
    if (!LibraryReady()) return false;
    Pkey key = KeyFromBlob(blob, false);
    if (!key) return false;
    std::vector<uint8_t> bigEndian(signature, signature + signatureLength);
    std::reverse(bigEndian.begin(), bigEndian.end());
    std::unique_ptr<EVP_MD_CTX, MdCtxFree> md(EVP_MD_CTX_new());
    if (!md || EVP_DigestVerifyInit(md.get(), nullptr, EVP_md5(), nullptr, key.get()) <= 0)
      return false;
    CountFullVerification();
    if (EVP_DigestVerify(md.get(), bigEndian.data(), bigEndian.size(), data, size) != 1)
      return false;
    memo.Remember(blob, signature, signatureLength, data, size);
    return true;
  } catch (...) {
    return false;
  }
}

bool IsPublicKeyUsable(const std::string& publicKeyFolder) {
  try {
    return LibraryReady() && LoadKey(publicKeyFolder, false) != nullptr;
  } catch (...) {
    return false;
  }
}

bool GenerateKeyBlobs(unsigned bits, std::vector<uint8_t>& privateBlob,
                      std::vector<uint8_t>& publicBlob) {
  try {
    if (bits < 512 || bits > kMaxBits || bits % 8 != 0 || !LibraryReady()) return false;
    std::unique_ptr<EVP_PKEY_CTX, PkeyCtxFree> ctx(EVP_PKEY_CTX_new_from_name(nullptr, "RSA", nullptr));
    if (!ctx || EVP_PKEY_keygen_init(ctx.get()) <= 0 ||
        EVP_PKEY_CTX_set_rsa_keygen_bits(ctx.get(), static_cast<int>(bits)) <= 0)
      return false;
    Bn e(BN_new());
    if (!e || !BN_set_word(e.get(), 65537) || EVP_PKEY_CTX_set1_rsa_keygen_pubexp(ctx.get(), e.get()) <= 0)
      return false;
    EVP_PKEY* raw = nullptr;
    if (EVP_PKEY_generate(ctx.get(), &raw) <= 0) return false;
    Pkey key(raw);

    Bn n, d, p, q, dp, dq, qinv;
    if (!GetNumber(key.get(), OSSL_PKEY_PARAM_RSA_N, n) || !GetNumber(key.get(), OSSL_PKEY_PARAM_RSA_D, d) ||
        !GetNumber(key.get(), OSSL_PKEY_PARAM_RSA_FACTOR1, p) ||
        !GetNumber(key.get(), OSSL_PKEY_PARAM_RSA_FACTOR2, q) ||
        !GetNumber(key.get(), OSSL_PKEY_PARAM_RSA_EXPONENT1, dp) ||
        !GetNumber(key.get(), OSSL_PKEY_PARAM_RSA_EXPONENT2, dq) ||
        !GetNumber(key.get(), OSSL_PKEY_PARAM_RSA_COEFFICIENT1, qinv))
      return false;

    std::vector<uint8_t> pub, priv;
    AppendHead(pub, false, bits);
    AppendHead(priv, true, bits);
    bool ok = AppendNumber(pub, n.get(), ModulusBytes(bits)) && AppendNumber(priv, n.get(), ModulusBytes(bits)) &&
              AppendNumber(priv, p.get(), HalfBytes(bits)) && AppendNumber(priv, q.get(), HalfBytes(bits)) &&
              AppendNumber(priv, dp.get(), HalfBytes(bits)) && AppendNumber(priv, dq.get(), HalfBytes(bits)) &&
              AppendNumber(priv, qinv.get(), HalfBytes(bits)) && AppendNumber(priv, d.get(), ModulusBytes(bits));
    if (!ok) {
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
