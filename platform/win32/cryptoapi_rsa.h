#pragma once
// RSA with MD5 over CryptoAPI, on key blobs already checked by the caller. Apart from the rest of
// the Windows signature because <windows.h> may not meet the platform headers.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace cryptoapi_rsa {

// The signature as CryptSignHash gives it (least significant byte first).
bool Sign(const std::vector<uint8_t>& privateBlob, const uint8_t* data, size_t size,
          std::vector<uint8_t>& signature);
bool Verify(const std::vector<uint8_t>& publicBlob, const uint8_t* data, size_t size,
            const uint8_t* signature, uint32_t signatureLength);
bool Generate(unsigned bits, std::vector<uint8_t>& privateBlob, std::vector<uint8_t>& publicBlob);

}  // namespace cryptoapi_rsa
