#include "core/program_digest_cache.h"

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/signature.h"
#include "testing/temp_machine.h"

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;
using testing_support::ReadBytes;
using testing_support::WriteBytes;

namespace {

class ProgramDigestCacheTest : public ::testing::Test {
 protected:
  void SetUp() override {
    keys_ = machine_.dir() + "/keys";
    fs::create_directories(keys_);
    Bytes privateBlob, publicBlob;
    ASSERT_TRUE(GenerateKeyBlobs(512, privateBlob, publicBlob));
    WriteBytes(keys_ + "/private_key", privateBlob);
    WriteBytes(keys_ + "/public_key", publicBlob);
    // The test's own cache home, never the user's.
    ASSERT_EQ(ProgramDigestCachePath(), machine_.dir() + "/cache/glaven/program_digest.cache");
    program_ = Bytes(kProgramDigestCacheMinSize + 4096);
    for (size_t i = 0; i < program_.size(); ++i) program_[i] = static_cast<uint8_t>(i * 13 + i / 251);
  }

  Bytes Sign(const Bytes& data) {
    Bytes signature(2048);
    uint32_t length = static_cast<uint32_t>(signature.size());
    EXPECT_TRUE(SignData(data.data(), data.size(), signature.data(), length, keys_));
    signature.resize(length);
    return signature;
  }

  bool Verifies(const Bytes& data, const Bytes& signature) {
    return VerifyData(data.data(), data.size(), signature.data(),
                      static_cast<uint32_t>(signature.size()), keys_);
  }

  std::string CachePath() const { return ProgramDigestCachePath(); }

  testing_support::TempMachine machine_;
  std::string keys_;
  Bytes program_;
};

// Whatever the cache holds, the signature is the one over the bytes signed now.
TEST_F(ProgramDigestCacheTest, ASignatureFromTheCacheIsTheSignatureOfTheBytes) {
  const Bytes fresh = Sign(program_);
  ASSERT_TRUE(Verifies(program_, fresh));
  ASSERT_TRUE(fs::exists(CachePath()));
  const Bytes cache = ReadBytes(CachePath());
  const size_t digestAt = 16;
  const struct {
    const char* name;
    std::function<void(Bytes& data)> change;  // of the data signed next, or of the cache file
  } cases[] = {
      {"the same bytes", [](Bytes&) {}},
      {"one byte changed, same length", [](Bytes& data) { data[data.size() / 2] ^= 0x40; }},
      {"the last byte changed", [](Bytes& data) { data.back() ^= 1; }},
      {"one byte longer", [](Bytes& data) { data.push_back(7); }},
      {"one byte shorter", [](Bytes& data) { data.pop_back(); }},
      {"the cache cut short", [&](Bytes&) {
         WriteBytes(CachePath(), Bytes(cache.begin(), cache.end() - 1)); }},
      {"the cache of another format", [&](Bytes&) {
         Bytes other = cache;
         other[7] ^= 0xFF;
         WriteBytes(CachePath(), other); }},
      {"the cache holding other bytes", [&](Bytes&) {
         Bytes other = cache;
         other[cache.size() - 100] ^= 1;
         WriteBytes(CachePath(), other); }},
      {"the cache missing", [&](Bytes&) { fs::remove(CachePath()); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    WriteBytes(CachePath(), cache);
    Bytes data = program_;
    c.change(data);
    const Bytes signature = Sign(data);
    EXPECT_TRUE(Verifies(data, signature));
    EXPECT_EQ(signature == fresh, data == program_);
  }

  // A digest taken from the cache really is taken from it: a planted wrong one shows.
  Bytes planted = cache;
  planted[digestAt] ^= 1;
  WriteBytes(CachePath(), planted);
  EXPECT_FALSE(Verifies(program_, Sign(program_)));
}

TEST_F(ProgramDigestCacheTest, SmallDataAndACacheThatCannotBeWrittenSignWithoutOne) {
  const Bytes small(kProgramDigestCacheMinSize - 1, 0x5A);
  EXPECT_TRUE(Verifies(small, Sign(small)));
  EXPECT_FALSE(fs::exists(CachePath()));

  // A folder where the cache would go: the rename fails, and the file written for it goes.
  fs::create_directories(CachePath());
  EXPECT_TRUE(Verifies(program_, Sign(program_)));
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(fs::path(CachePath()).parent_path()))
    names.push_back(entry.path().filename().string());
  EXPECT_EQ(names, std::vector<std::string>{"program_digest.cache"});
}

}  // namespace
