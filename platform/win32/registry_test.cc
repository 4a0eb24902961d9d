// The registry functions over Windows' registry (run under Wine by scripts/test-win32.sh).
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/registry.h"
#include "platform/text.h"

namespace platform {
namespace {

// Checks the registry functions on the live registry, below one key of the current user. SetUp
// clears that key and creates it anew, the tests write, read, enumerate and delete through key_,
// and TearDown closes the handle before it removes the tree. The test of the roots stands outside
// the fixture and only opens keys, without writing.
const std::string kKey = "Software\\GlavenTest\\Registry";

class RegistryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Removes what an interrupted run may have left. The result is ignored, since normally there
    // is nothing to delete; the tests count on a new and empty key.
    RegDeleteTree(HKEY_CURRENT_USER, kKey);
    ASSERT_EQ(RegCreateKeyEx(HKEY_CURRENT_USER, kKey, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, key_,
                             &disposition_),
              ERROR_SUCCESS);
  }
  void TearDown() override {
    RegCloseKey(key_);
    RegDeleteTree(HKEY_CURRENT_USER, kKey);
  }
  HKEY key_ = 0;
  DWORD disposition_ = 0;
};

TEST_F(RegistryTest, ValuesKeepTheirTypeAndBytes) {
  EXPECT_EQ(disposition_, REG_CREATED_NEW_KEY);
  const std::vector<uint8_t> text = ToUtf16LeBytes("C:\\Program Files", true);
  const DWORD number = 0x12345678;
  const uint64_t wide = 0x1122334455667788ull;
  const std::vector<uint8_t> multi = MakeMultiString({"netlogon", "lsarpc"});
  const uint8_t binary[] = {0x60, 0xEA, 0, 0};
  struct Case {
    const char* name;
    DWORD type;
    const void* data;
    DWORD size;
  } cases[] = {
      {"", REG_SZ, text.data(), static_cast<DWORD>(text.size())},
      {"Dword", REG_DWORD, &number, 4},
      {"Qword", REG_QWORD, &wide, 8},
      {"Multi", REG_MULTI_SZ, multi.data(), static_cast<DWORD>(multi.size())},
      {"Binary", REG_BINARY, binary, 4},
      {"Expand", REG_EXPAND_SZ, text.data(), static_cast<DWORD>(text.size())},
  };
  for (const Case& c : cases) {
    ASSERT_EQ(RegSetValueEx(key_, c.name, c.type, c.data, c.size), ERROR_SUCCESS) << c.name;
    // Reading takes two steps: without a buffer the query gives only type and size, and the second
    // call fills a buffer of that size.
    DWORD type = 0, size = 0;
    ASSERT_EQ(RegQueryValueEx(key_, c.name, &type, nullptr, &size), ERROR_SUCCESS) << c.name;
    EXPECT_EQ(type, c.type) << c.name;
    ASSERT_EQ(size, c.size) << c.name;
    std::vector<uint8_t> back(size);
    ASSERT_EQ(RegQueryValueEx(key_, c.name, &type, back.data(), &size), ERROR_SUCCESS);
    EXPECT_EQ(back, std::vector<uint8_t>(static_cast<const uint8_t*>(c.data),
                                         static_cast<const uint8_t*>(c.data) + c.size))
        << c.name;
  }
  DWORD values = 0;
  ASSERT_EQ(RegQueryInfoKey(key_, nullptr, &values), ERROR_SUCCESS);
  // One value for each case; something left over from an earlier run would raise the count.
  EXPECT_EQ(values, 6u);
}

TEST_F(RegistryTest, SmallBufferAndMissingValue) {
  const DWORD number = 7;
  ASSERT_EQ(RegSetValueEx(key_, "Levels", REG_DWORD, &number, 4), ERROR_SUCCESS);
  uint8_t small[2];
  // On entry size is the room in the buffer, 2 bytes; on ERROR_MORE_DATA it comes back as the 4
  // bytes that are needed.
  DWORD size = sizeof small, type = 0;
  EXPECT_EQ(RegQueryValueEx(key_, "Levels", &type, small, &size), ERROR_MORE_DATA);
  EXPECT_EQ(size, 4u);
  EXPECT_EQ(RegQueryValueEx(key_, "Missing", &type, nullptr, &size), ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(RegDeleteValue(key_, "Missing"), ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(RegDeleteValue(key_, "LEVELS"), ERROR_SUCCESS);  // names ignore letter case
}

TEST_F(RegistryTest, KeysIgnoreLetterCaseAndEnumerate) {
  HKEY sub = 0;
  // One call makes both levels, Sub and then Deeper below it.
  ASSERT_EQ(RegCreateKeyEx(key_, "Sub\\Deeper", REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, sub, nullptr),
            ERROR_SUCCESS);
  RegCloseKey(sub);
  DWORD disposition = 0;
  // The whole path is spelled in another letter case, and the disposition proves that it led to
  // the existing key instead of making a second one.
  ASSERT_EQ(RegCreateKeyEx(HKEY_CURRENT_USER, "SOFTWARE\\glaventest\\REGISTRY\\sub",
                           REG_OPTION_NON_VOLATILE, KEY_READ, sub, &disposition),
            ERROR_SUCCESS);
  EXPECT_EQ(disposition, REG_OPENED_EXISTING_KEY);
  RegCloseKey(sub);

  std::string name;
  EXPECT_EQ(RegEnumKey(key_, 0, name), ERROR_SUCCESS);
  // The key keeps the spelling it was created with. Deeper does not appear, because only direct
  // children are enumerated, so index 1 is already past the end.
  EXPECT_EQ(name, "Sub");
  EXPECT_EQ(RegEnumKey(key_, 1, name), ERROR_NO_MORE_ITEMS);

  const DWORD one = 1;
  ASSERT_EQ(RegSetValueEx(key_, "LongValueName", REG_DWORD, &one, 4), ERROR_SUCCESS);
  // Room for 4 characters is too little for a name of 13.
  DWORD chars = 4;
  EXPECT_EQ(RegEnumValue(key_, 0, name, chars, nullptr, nullptr, nullptr), ERROR_MORE_DATA);
  // Set again, because the failed call wrote its own count into it.
  chars = 64;
  DWORD type = 0;
  ASSERT_EQ(RegEnumValue(key_, 0, name, chars, &type, nullptr, nullptr), ERROR_SUCCESS);
  EXPECT_EQ(name, "LongValueName");
  EXPECT_EQ(chars, 13u);
  EXPECT_EQ(type, REG_DWORD);
  EXPECT_EQ(RegEnumValue(key_, 1, name, chars, nullptr, nullptr, nullptr), ERROR_NO_MORE_ITEMS);

  // Sub still has a child, so this also shows that the whole branch goes; key_ stays open and is
  // used to look for it.
  EXPECT_EQ(RegDeleteTree(HKEY_CURRENT_USER, kKey + "\\Sub"), ERROR_SUCCESS);
  EXPECT_EQ(RegOpenKeyEx(key_, "Sub", KEY_READ, sub), ERROR_FILE_NOT_FOUND);
}

TEST(RegistryRoots, EveryRootOpens) {
  // Sends each root number through the mapping to Windows' predefined keys; a wrong one would fail
  // to open.
  for (HKEY root : {HKEY_CLASSES_ROOT, HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE, HKEY_USERS}) {
    HKEY key = 0;
    EXPECT_EQ(RegOpenKeyEx(root, "", KEY_READ, key), ERROR_SUCCESS) << RootName(root);
    RegCloseKey(key);
  }
  HKEY key = 0;
  EXPECT_EQ(RegOpenKeyEx(HKEY_LOCAL_MACHINE, "Software\\Microsoft\\Windows\\CurrentVersion",
                         KEY_QUERY_VALUE, key),
            ERROR_SUCCESS);
  RegCloseKey(key);
}

}  // namespace
}  // namespace platform
