// Both signature variants (OpenSSL on Linux, CryptoAPI on Windows) against one fixed key and
// the signature that the other side made: the bytes must be the same.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/signature.h"
#include "testing/temp_machine.h"

namespace {

// Holds the data and the expected signature, and also serves as the key folder, so "private_key"
// and "public_key" are looked up here too.
const std::string kFolder = GLAVEN_SOURCE_DIR "/testing/fixtures/data/signature";

std::vector<uint8_t> Fixture(const std::string& name) {
  return testing_support::ReadBytes(kFolder + "/" + name);
}

TEST(SignatureVectors, SignatureIsTheSameOnBothSides) {
  const std::vector<uint8_t> data = Fixture("data.txt");
  const std::vector<uint8_t> expected = Fixture("signature.bin");
  ASSERT_FALSE(data.empty());
  // 64 bytes, so the fixed key has 512 bits.
  ASSERT_EQ(expected.size(), 64u);

  // Twice the room needed: length must come back as 64, and the resize then drops the 0xCC tail
  // before the comparison.
  std::vector<uint8_t> signature(128, 0xCC);
  uint32_t length = static_cast<uint32_t>(signature.size());
  ASSERT_TRUE(SignData(data.data(), data.size(), signature.data(), length, kFolder));
  signature.resize(length);
  // Byte equality is a fair test because PKCS #1 v1.5 adds no random padding when signing.
  EXPECT_EQ(signature, expected);
  EXPECT_TRUE(VerifyData(data.data(), data.size(), expected.data(),
                         static_cast<uint32_t>(expected.size()), kFolder));
}

TEST(SignatureVectors, ChangedDataOrSignatureFails) {
  std::vector<uint8_t> data = Fixture("data.txt");
  std::vector<uint8_t> signature = Fixture("signature.bin");
  data[0] ^= 1;
  EXPECT_FALSE(VerifyData(data.data(), data.size(), signature.data(),
                          static_cast<uint32_t>(signature.size()), kFolder));
  // A second XOR restores the data, so the next refusal can come only from the signature.
  data[0] ^= 1;
  // The last byte is the most significant one, so this flips the top bit of the 64-byte number.
  signature.back() ^= 0x80;
  EXPECT_FALSE(VerifyData(data.data(), data.size(), signature.data(),
                          static_cast<uint32_t>(signature.size()), kFolder));
}

TEST(SignatureVectors, TooSmallRoomLeavesTheBufferAlone) {
  const std::vector<uint8_t> data = Fixture("data.txt");
  // One byte less than the signature needs.
  std::vector<uint8_t> signature(63, 0xCC);
  uint32_t length = 63;
  EXPECT_FALSE(SignData(data.data(), data.size(), signature.data(), length, kFolder));
  EXPECT_EQ(signature, std::vector<uint8_t>(63, 0xCC));
}

TEST(SignatureVectors, GeneratedBlobsHaveTheKeyBlobLayout) {
  std::vector<uint8_t> privateBlob, publicBlob;
  ASSERT_TRUE(GenerateKeyBlobs(1024, privateBlob, publicBlob));
  // Header (20 bytes), then the modulus; the private blob adds five halves and the exponent.
  EXPECT_EQ(publicBlob.size(), 20u + 128u);
  // 596 bytes in all: the two primes, their two exponents and the coefficient take 64 bytes each,
  // the private exponent 128.
  EXPECT_EQ(privateBlob.size(), 20u + 128u + 5 * 64u + 128u);
  EXPECT_EQ(publicBlob[0], 6);
  EXPECT_EQ(privateBlob[0], 7);
  // Within the allowed range, but not a whole number of bytes.
  EXPECT_FALSE(GenerateKeyBlobs(1020, privateBlob, publicBlob));
}

}  // namespace
