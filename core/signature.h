#pragma once
// The RSA signature over an installer's program part: PKCS #1 v1.5 with MD5, stored least
// significant byte first, with keys kept as key blobs (PRIVATEKEYBLOB, PUBLICKEYBLOB) in the
// files "private_key" and "public_key". None of these functions throws.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

constexpr const char* kPrivateKeyFileName = "private_key";
constexpr const char* kPublicKeyFileName = "public_key";

// Path of a key file: the folder, a separator (only when the folder is not empty, and not
// doubled), the name. Windows-form folders take "\", host folders "/". An empty folder means
// the current folder.
std::string KeyFilePath(const std::string& folder, const std::string& fileName);

// Signs size bytes with the key in folder's "private_key". signatureLength: the capacity of
// signature on the way in, the signature's length (the key's length in bytes) on the way out.
// False when the key file is missing or unusable, or the capacity is too small; the buffer is
// then left untouched.
bool SignData(const uint8_t* data, size_t size, uint8_t* signature, uint32_t& signatureLength,
              const std::string& privateKeyFolder);

// True when signature is valid for the data under folder's "public_key".
bool VerifyData(const uint8_t* data, size_t size, const uint8_t* signature,
                uint32_t signatureLength, const std::string& publicKeyFolder);

// True when folder's "public_key" holds a public key blob that VerifyData can use.
bool IsPublicKeyUsable(const std::string& publicKeyFolder);

// A new RSA key pair with public exponent 65537 as the two blobs. bits: a multiple of 8 from
// 512 to 16384. False (nothing generated) for another length or when generation fails.
bool GenerateKeyBlobs(unsigned bits, std::vector<uint8_t>& privateBlob,
                      std::vector<uint8_t>& publicBlob);
