/*
 * Exercises signing, verification, key generation and key path joining through key files on disk,
 * and checks the results against the openssl program. The fixture supplies a temporary folder and
 * 5000 bytes of data; MakeKeys writes a generated pair into a named subfolder, and the path it
 * returns is what Sign and VerifyData take to find their keys. Signatures are least significant
 * byte first here, so they are reversed at each crossing to or from openssl. The key path test
 * needs no files and stands outside the fixture.
 */
#include "core/signature.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "testing/temp_machine.h"

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;
using testing_support::RunCommand;

namespace {

using testing_support::ReadBytes;
using testing_support::WriteBytes;

// gtest builds a new fixture object for each test, so a folder name such as "keys" can recur from
// test to test.
class SignatureTest : public ::testing::Test {
 protected:
  void SetUp() override {
    data_ = Bytes(5000);
    // A fixed pattern, cut to a byte: 5, 36, 67 and so on, with index 9 wrapping from 284 to 28.
    // The data is the same in every run, so a failure can be repeated.
    for (size_t i = 0; i < data_.size(); ++i) data_[i] = static_cast<uint8_t>(i * 31 + 5);
  }

  // A key pair of our own generator in a fresh folder.
  std::string MakeKeys(const std::string& name, unsigned bits) {
    std::string folder = machine_.dir() + "/" + name;
    fs::create_directories(folder);
    Bytes privateBlob, publicBlob;
    // ASSERT_TRUE cannot be used in a function that returns a value, so a failed generation is
    // recorded here and the helper carries on.
    EXPECT_TRUE(GenerateKeyBlobs(bits, privateBlob, publicBlob));
    WriteBytes(folder + "/private_key", privateBlob);
    WriteBytes(folder + "/public_key", publicBlob);
    return folder;
  }

  // Offers room for 2048 bytes, enough for the longest key of 16384 bits, and cuts the vector to
  // the length SignData reports. If signing fails, the length stays 2048 and the caller gets that
  // many zero bytes along with the recorded failure.
  Bytes Sign(const std::string& folder) {
    Bytes signature(2048);
    uint32_t length = static_cast<uint32_t>(signature.size());
    EXPECT_TRUE(SignData(data_.data(), data_.size(), signature.data(), length, folder));
    signature.resize(length);
    return signature;
  }

  testing_support::TempMachine machine_;
  Bytes data_;
};

TEST_F(SignatureTest, SignsAndVerifiesWithEveryKeyLength) {
  // This pair is also 512 bits long, so in the first round the wrong key has the right length and
  // must be refused by the signature check itself.
  const std::string other = MakeKeys("other", 512);
  // 520 bits make a 65-byte modulus, an odd length that does not split into two equal halves as
  // those of 512 and 1024 bits do.
  for (unsigned bits : {512u, 520u, 1024u}) {
    SCOPED_TRACE(bits);
    const std::string keys = MakeKeys("keys" + std::to_string(bits), bits);
    Bytes signature = Sign(keys);
    // Stops the test here on a wrong length, before the signature is used further.
    ASSERT_EQ(signature.size(), bits / 8);
    EXPECT_TRUE(VerifyData(data_.data(), data_.size(), signature.data(),
                           static_cast<uint32_t>(signature.size()), keys));
    EXPECT_FALSE(VerifyData(data_.data(), data_.size(), signature.data(),
                            static_cast<uint32_t>(signature.size()), other));
    Bytes changed = data_;
    // One flipped bit in the middle of the data is enough to change the MD5 digest.
    changed[1234] ^= 1;
    EXPECT_FALSE(VerifyData(changed.data(), changed.size(), signature.data(),
                            static_cast<uint32_t>(signature.size()), keys));
    // Index 0 is the least significant byte, so this changes the signature's number by just one.
    signature[0] ^= 1;
    EXPECT_FALSE(VerifyData(data_.data(), data_.size(), signature.data(),
                            static_cast<uint32_t>(signature.size()), keys));
  }
}

TEST_F(SignatureTest, WritesThePublicKeyBlobLayout) {
  const Bytes blob = ReadBytes(MakeKeys("keys", 512) + "/public_key");
  // 20 bytes of header and a 64-byte modulus.
  ASSERT_EQ(blob.size(), 84u);
  const Bytes head = {0x06, 0x02, 0x00, 0x00, 0x00, 0x24, 0x00, 0x00,  // PUBLICKEYBLOB, CALG_RSA_SIGN
                      'R',  'S',  'A',  '1',  0x00, 0x02, 0x00, 0x00,  // 512 bits
                      0x01, 0x00, 0x01, 0x00};                         // 65537
  EXPECT_EQ(Bytes(blob.begin(), blob.begin() + 20), head);
  // Index 83 is 20 + 64 - 1, the last byte of the modulus. Its top bit must be set, or the key
  // would be shorter than the 512 bits its header states.
  EXPECT_EQ(blob[83] & 0x80, 0x80);  // the modulus' top bit, least significant byte first
}

// Reversed, our signature is the PKCS #1 signature that OpenSSL makes and checks; the blobs are
// the ones OpenSSL reads and writes.
TEST_F(SignatureTest, AgreesWithOpenSsl) {
  const std::string dir = machine_.dir();
  WriteBytes(dir + "/data", data_);

  const std::string ours = MakeKeys("ours", 512);
  Bytes signature = Sign(ours);
  // openssl expects the most significant byte first.
  std::reverse(signature.begin(), signature.end());
  WriteBytes(dir + "/ours.sig", signature);
  std::string output;
  // The public blob is turned into PEM for the verify command; this step alone already shows that
  // openssl can read our blob.
  ASSERT_EQ(RunCommand("openssl rsa -pubin -inform MSBLOB -in '" + ours + "/public_key' -out '" + dir +
                       "/ours.pem'", &output), 0) << output;
  EXPECT_EQ(RunCommand("openssl dgst -md5 -verify '" + dir + "/ours.pem' -signature '" + dir +
                       "/ours.sig' '" + dir + "/data'", &output), 0) << output;
  EXPECT_NE(output.find("Verified OK"), std::string::npos) << output;

  const std::string theirs = dir + "/theirs";
  fs::create_directories(theirs);
  ASSERT_EQ(RunCommand("openssl genrsa -out '" + dir + "/key.pem' 1024 && "
                       "openssl rsa -in '" + dir + "/key.pem' -outform MSBLOB -out '" + theirs + "/private_key' && "
                       "openssl rsa -in '" + dir + "/key.pem' -pubout -outform MSBLOB -out '" + theirs + "/public_key' && "
                       "openssl dgst -md5 -sign '" + dir + "/key.pem' -out '" + dir + "/theirs.sig' '" + dir + "/data'",
                       &output), 0) << output;
  // Now the other direction: a key that openssl generated and wrote as blobs signs the same data
  // here.
  Bytes mine = Sign(theirs);
  std::reverse(mine.begin(), mine.end());
  EXPECT_EQ(mine, ReadBytes(dir + "/theirs.sig"));  // PKCS #1 v1.5 is deterministic
  Bytes theirSignature = ReadBytes(dir + "/theirs.sig");
  // Back to least significant byte first, the order VerifyData takes.
  std::reverse(theirSignature.begin(), theirSignature.end());
  EXPECT_TRUE(VerifyData(data_.data(), data_.size(), theirSignature.data(),
                         static_cast<uint32_t>(theirSignature.size()), theirs));
}

TEST_F(SignatureTest, FailsWithoutTouchingTheBuffer) {
  const std::string keys = MakeKeys("keys", 512);
  const struct {
    const char* name;
    std::string folder;
    uint32_t capacity;
  } cases[] = {
      {"missing private_key", machine_.dir() + "/nowhere", 2048},
      {"buffer smaller than the key", keys, 63},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The buffer really has 2048 bytes in both cases, even where SignData is told 63, so a stray
    // write would land in owned memory and show up as a byte other than 0xAA.
    Bytes buffer(2048, 0xAA);
    uint32_t length = c.capacity;
    EXPECT_FALSE(SignData(data_.data(), data_.size(), buffer.data(), length, c.folder));
    EXPECT_EQ(length, c.capacity);
    EXPECT_TRUE(std::all_of(buffer.begin(), buffer.end(), [](uint8_t b) { return b == 0xAA; }));
  }
  // A 512-bit key needs 64 bytes, so 63 fails above and 64 is the smallest capacity that works.
  uint32_t length = 64;
  Bytes buffer(64);
  EXPECT_TRUE(SignData(data_.data(), data_.size(), buffer.data(), length, keys));  // exactly fits
}

TEST_F(SignatureTest, RefusesWhatIsNoKeyBlob) {
  const std::string keys = MakeKeys("keys", 512);
  const Bytes signature = Sign(keys);
  const Bytes good = ReadBytes(keys + "/public_key");
  const Bytes privateBlob = ReadBytes(keys + "/private_key");
  // Copies the good blob with one byte replaced. Bytes 0 and 1 are type and version, 4 to 7 the
  // algorithm and 8 to 11 the magic: index 11 turns "RSA1" into "RSA2", the private key's magic,
  // and index 5 turns algorithm 0x2400 into 0x2200.
  auto with = [&](size_t at, uint8_t value) {
    Bytes b = good;
    b[at] = value;
    return b;
  };
  const struct {
    const char* name;
    Bytes blob;
  } cases[] = {
      {"truncated", Bytes(good.begin(), good.end() - 1)},
      {"one byte too many", [&] { Bytes b = good; b.push_back(0); return b; }()},
      {"private blob as public key", privateBlob},
      {"wrong blob type", with(0, 7)},
      {"wrong version", with(1, 3)},
      {"wrong magic", with(11, '2')},
      {"not RSA", with(5, 0x22)},
      {"empty", {}},
  };
  const std::string folder = machine_.dir() + "/bad";
  fs::create_directories(folder);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case overwrites the same file, so the key must be read afresh on each call.
    WriteBytes(folder + "/public_key", c.blob);
    EXPECT_FALSE(IsPublicKeyUsable(folder));
    EXPECT_FALSE(VerifyData(data_.data(), data_.size(), signature.data(),
                            static_cast<uint32_t>(signature.size()), folder));
  }
  // The good blob passes in the same folder, which shows that the refusals came from the contents
  // and not from the place.
  WriteBytes(folder + "/public_key", good);
  EXPECT_TRUE(IsPublicKeyUsable(folder));
}

TEST_F(SignatureTest, EmptyFolderMeansTheCurrentFolder) {
  const std::string keys = MakeKeys("keys", 512);
  const fs::path before = fs::current_path();
  // The current folder belongs to the whole process, so it is put back at the end for the tests
  // that follow.
  fs::current_path(keys);
  Bytes signature = Sign("");
  EXPECT_TRUE(VerifyData(data_.data(), data_.size(), signature.data(),
                         static_cast<uint32_t>(signature.size()), ""));
  fs::current_path(before);
}

// The folder's own form picks the separator: a drive path gets a backslash, while "keys", which
// has no mark of either form, gets a slash.
TEST(KeyFilePathTest, JoinsFolderAndName) {
  const struct {
    const char* folder;
    const char* path;
  } cases[] = {
      {"", "private_key"},
      {"C:\\keys", "C:\\keys\\private_key"},
      {"C:\\keys\\", "C:\\keys\\private_key"},
      {"/tmp/keys", "/tmp/keys/private_key"},
      {"keys", "keys/private_key"},
  };
  for (const auto& c : cases) EXPECT_EQ(KeyFilePath(c.folder, "private_key"), c.path) << c.folder;
}

}  // namespace
