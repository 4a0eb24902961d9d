#include "installer/system_components.h"

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "installer/process_values.h"
#include "platform/registry.h"
#include "platform/text.h"
#include "testing/temp_machine.h"

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;

namespace {

// One registry value with its raw bytes, so that malformed data can be written and compared byte
// for byte.
struct Value {
  std::string name;
  platform::DWORD type;
  Bytes data;
};

Bytes Multi(const std::vector<std::string>& strings) { return platform::MakeMultiString(strings); }
// Low byte first and nothing added, so a terminator can be left out: "ab", NUL, "c" gives exactly
// 8 bytes. Callers pass the length with the literal, because a string built from the pointer alone
// would stop at the first NUL.
Bytes Units(const std::u16string& text) {
  Bytes bytes;
  for (char16_t c : text) {
    bytes.push_back(static_cast<uint8_t>(c & 0xFF));
    bytes.push_back(static_cast<uint8_t>(c >> 8));
  }
  return bytes;
}

class AliasesTest : public ::testing::Test {
 protected:
  // Replaces the aliases key's values with these, in this order.
  static void SetValues(const std::vector<Value>& values) {
    // Without this, values of the case before, or those the machine starts with, would mix with
    // the new ones.
    platform::RegDeleteTree(platform::HKEY_LOCAL_MACHINE, kNpfsAliasesKey);
    platform::RegKey key;
    ASSERT_EQ(platform::RegCreateKeyEx(platform::HKEY_LOCAL_MACHINE, kNpfsAliasesKey, 0,
                                       platform::KEY_ALL_ACCESS, key.Receive(), nullptr),
              0);
    for (const Value& v : values)
      ASSERT_EQ(platform::RegSetValueEx(key.Get(), v.name, v.type, v.data.data(),
                                        static_cast<platform::DWORD>(v.data.size())),
                0);
  }
  // Every value of the key, in creation order.
  static std::vector<Value> Values() {
    std::vector<Value> values;
    platform::RegKey key;
    if (platform::RegOpenKeyEx(platform::HKEY_LOCAL_MACHINE, kNpfsAliasesKey, platform::KEY_READ,
                               key.Receive()) != 0)
      return values;
    for (platform::DWORD i = 0;; ++i) {
      Value v;
      // Set anew on each turn, since size comes back as the number of bytes stored and the data is
      // then cut to it. A value above 4096 bytes would end the loop early, so test data must stay
      // below that.
      platform::DWORD chars = 1024, size = 4096;
      v.data.resize(size);
      if (platform::RegEnumValue(key.Get(), i, v.name, chars, &v.type, v.data.data(), &size) != 0) break;
      v.data.resize(size);
      values.push_back(v);
    }
    return values;
  }

  testing_support::TempMachine machine_;
};

TEST_F(AliasesTest, EveryMultiStringGetsItsSuffixedTwin) {
  struct Case {
    const char* name;
    std::vector<Value> before;
    platform::DWORD result;
    // Originals come first and the twins follow in the same order, because all names are collected
    // before the first twin is written.
    std::vector<Value> after;
  };
  const platform::DWORD kMulti = platform::REG_MULTI_SZ;
  // E is two NULs: the list ends at once and its twin is the final NUL alone. F stops at the empty
  // string after "a", so "b" never reaches the twin. S ends the run, which is why C, though well
  // formed, has none. The 5 bytes of O pass the first length check (5 / 2 = 2) and fail as an odd
  // size; the 2 bytes of T (2 / 2 = 1) are refused before the data is read.
  const std::vector<Case> cases = {
      {"no values", {}, 0, {}},
      {"two strings",
       {{"X", kMulti, Multi({"a", "b"})}},
       0,
       {{"X", kMulti, Multi({"a", "b"})}, {"X_VE1", kMulti, Multi({"a_VE1", "b_VE1"})}}},
      {"an empty first string ends the list",
       {{"E", kMulti, Units(std::u16string(u"\0\0", 2))},
        {"F", kMulti, Units(std::u16string(u"a\0\0b\0\0", 6))}},
       0,
       {{"E", kMulti, Units(std::u16string(u"\0\0", 2))},
        {"F", kMulti, Units(std::u16string(u"a\0\0b\0\0", 6))},
        {"E_VE1", kMulti, Units(std::u16string(u"\0", 1))},
        {"F_VE1", kMulti, Multi({"a_VE1"})}}},
      {"another type stops the step; values before it have their twins",
       {{"A", kMulti, Multi({"a"})},
        {"S", platform::REG_SZ, platform::ToUtf16LeBytes("s", true)},
        {"C", kMulti, Multi({"c"})}},
       platform::ERROR_INVALID_DATA,
       {{"A", kMulti, Multi({"a"})},
        {"S", platform::REG_SZ, platform::ToUtf16LeBytes("s", true)},
        {"C", kMulti, Multi({"c"})},
        {"A_VE1", kMulti, Multi({"a_VE1"})}}},
      {"no final NUL",
       {{"M", kMulti, Units(std::u16string(u"ab\0c", 4))}},
       platform::ERROR_INVALID_DATA,
       {{"M", kMulti, Units(std::u16string(u"ab\0c", 4))}}},
      {"odd size",
       {{"O", kMulti, Bytes{'a', 0, 0, 0, 0}}},
       platform::ERROR_INVALID_DATA,
       {{"O", kMulti, Bytes{'a', 0, 0, 0, 0}}}},
      {"shorter than two characters",
       {{"T", kMulti, Bytes{0, 0}}},
       platform::ERROR_INSUFFICIENT_BUFFER,
       {{"T", kMulti, Bytes{0, 0}}}},
  };
  for (const Case& c : cases) {
    SetValues(c.before);
    EXPECT_EQ(CreateNpfsAliases(), c.result) << c.name;
    const std::vector<Value> after = Values();
    // Must stop the test on a mismatch, as the loop below indexes both lists by the same i.
    ASSERT_EQ(after.size(), c.after.size()) << c.name;
    for (size_t i = 0; i < after.size(); ++i) {
      EXPECT_EQ(after[i].name, c.after[i].name) << c.name;
      EXPECT_EQ(after[i].type, c.after[i].type) << c.name;
      EXPECT_EQ(after[i].data, c.after[i].data) << c.name << " " << after[i].name;
    }
  }
}

// A repeated fresh installation (the product's driver not answering after a failed run) must
// not make the key worse with every run: twins get no twins of their own.
TEST_F(AliasesTest, SecondRunLeavesExactlyTheValuesOfTheFirst) {
  // The image comes with the two alias lists of Windows XP.
  ASSERT_EQ(CreateNpfsAliases(), 0u);
  const std::vector<Value> once = Values();
  std::vector<std::string> names;
  for (const Value& v : once) names.push_back(v.name);
  EXPECT_EQ(names, (std::vector<std::string>{"lsass", "ntsvcs", "lsass_VE1", "ntsvcs_VE1"}));
  // Index 2 is the first twin, after the two originals.
  EXPECT_EQ(platform::SplitMultiString(once[2].data.data(), once[2].data.size()),
            (std::vector<std::string>{"netlogon_VE1", "lsarpc_VE1", "samr_VE1",
                                      "protected_storage_VE1"}));

  // The originals write their twins again with the same bytes, and the twins themselves are
  // skipped by name; neither may add a value or change the order.
  ASSERT_EQ(CreateNpfsAliases(), 0u);
  const std::vector<Value> twice = Values();
  ASSERT_EQ(twice.size(), once.size());
  for (size_t i = 0; i < once.size(); ++i) {
    EXPECT_EQ(twice[i].name, once[i].name);
    EXPECT_EQ(twice[i].type, once[i].type);
    EXPECT_EQ(twice[i].data, once[i].data) << once[i].name;
  }
}

TEST_F(AliasesTest, AnyValueNamedLikeATwinIsLeftAlone) {
  const platform::DWORD kMulti = platform::REG_MULTI_SZ;
  // A twin whose original changed since is brought up to date; names with the suffix in
  // another letter case are twins to the registry too; a twin of another type stops nothing.
  SetValues({{"X", kMulti, Multi({"new"})},
             {"X_VE1", kMulti, Multi({"old_VE1"})},
             {"Y_ve1", kMulti, Multi({"y"})},
             {"S_VE1", platform::REG_SZ, platform::ToUtf16LeBytes("s", true)},
             {"Z_VE1x", kMulti, Multi({"z"})}});
  ASSERT_EQ(CreateNpfsAliases(), 0u);
  std::vector<std::pair<std::string, std::vector<std::string>>> after;
  // A value of another type is listed with no strings, so for S_VE1 only its name and place are
  // compared.
  for (const Value& v : Values())
    after.push_back({v.name, v.type == kMulti
                                 ? platform::SplitMultiString(v.data.data(), v.data.size())
                                 : std::vector<std::string>{}});
  // X_VE1 is rewritten in place and keeps its position. Z_VE1x ends in "VE1x", not in the suffix,
  // so it counts as an original and gets a twin. S_VE1 is skipped by name before its type is
  // looked at; otherwise it would stop the run.
  const std::vector<std::pair<std::string, std::vector<std::string>>> expected = {
      {"X", {"new"}},   {"X_VE1", {"new_VE1"}}, {"Y_ve1", {"y"}},
      {"S_VE1", {}},    {"Z_VE1x", {"z"}},      {"Z_VE1x_VE1", {"z_VE1"}}};
  EXPECT_EQ(after, expected);
}

TEST_F(AliasesTest, KeyThatCannotBeOpenedForWritingGivesItsCode) {
  platform::RegSetReadOnly(platform::HKEY_LOCAL_MACHINE, kNpfsAliasesKey, true);
  EXPECT_EQ(CreateNpfsAliases(), platform::ERROR_ACCESS_DENIED);
  // Lifted before the key is deleted, so that the second call meets a missing key and not a
  // refused one.
  platform::RegSetReadOnly(platform::HKEY_LOCAL_MACHINE, kNpfsAliasesKey, false);
  platform::RegDeleteTree(platform::HKEY_LOCAL_MACHINE, kNpfsAliasesKey);
  EXPECT_EQ(CreateNpfsAliases(), platform::ERROR_FILE_NOT_FOUND);
}

TEST(NetworkFilterTest, SucceedsOnlyWhenTheInstallerWritesOneAndAlwaysRemovesItsFiles) {
  testing_support::TempMachine machine;
  testing_support::PutOurProgramsOnPath();
  InitProcessValues();
  const std::string temp = machine.Host(GetInstallTempFolder());
  struct Case {
    const char* installer;  // stand-in copied in as NDISInst.exe; empty: none
    bool result;
  };
  const std::vector<Case> cases = {
      {"NDISInst.exe", true},
      {"NDISInst_zero.exe", false},
      {"NDISInst_string.exe", false},
      {"NDISInst_crash.exe", false},
      {"", false},
  };
  for (const Case& c : cases) {
    platform::RegDeleteTree(platform::HKEY_LOCAL_MACHINE, kFilterResultKey);
    fs::remove_all(temp);
    fs::create_directories(temp);
    for (const char* file : {"NETIP.INF", "NETIP_M.INF", "TarQ7IpFlt.sys"})
      testing_support::WriteTextFile(temp + "/" + file, "x");
    if (*c.installer)
      fs::copy_file(testing_support::ProductStandIn(c.installer),
                    temp + "/NDISInst.exe");

    EXPECT_EQ(InstallNetworkFilter(), c.result) << c.installer;
    for (const char* file : {"NETIP.INF", "NETIP_M.INF", "TarQ7IpFlt.sys"})
      EXPECT_FALSE(fs::exists(temp + "/" + file)) << c.installer << " " << file;
    // The folder goes only when nothing else is left in it.
    EXPECT_EQ(fs::exists(temp), *c.installer != '\0') << c.installer;
  }

  // A success left by an earlier installation does not count for an installer that crashes.
  for (const char* installer : {"NDISInst_crash.exe", ""}) {
    platform::RegKey key;
    ASSERT_EQ(platform::RegCreateKeyEx(platform::HKEY_LOCAL_MACHINE, kFilterResultKey,
                                       platform::REG_OPTION_NON_VOLATILE, platform::KEY_ALL_ACCESS,
                                       key.Receive(), nullptr),
              platform::ERROR_SUCCESS);
    const uint32_t one = 1;
    ASSERT_EQ(platform::RegSetValueEx(key.Get(), "NDISSetup", platform::REG_DWORD, &one, sizeof one),
              platform::ERROR_SUCCESS);
    fs::create_directories(temp);
    fs::remove(temp + "/NDISInst.exe");
    if (*installer)
      fs::copy_file(testing_support::ProductStandIn(installer),
                    temp + "/NDISInst.exe");
    EXPECT_FALSE(InstallNetworkFilter()) << installer;
  }
}

}  // namespace
