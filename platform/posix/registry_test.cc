/*
 * Runs the public registry calls end to end against a throwaway machine image: each test that
 * touches the registry declares a TempMachine first, so its keys start from the defaults and
 * vanish with it. Small helpers create keys, write values and turn enumerations into lists or
 * strings that one EXPECT_EQ can compare. The tests check returned codes as much as data, since
 * callers branch on them. ASSERT guards steps that later lines build on, and EXPECT the facts
 * being tested. The last test covers pure conversion functions and needs no image.
 */
#include "platform/registry.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/text.h"
#include "testing/registry_value.h"
#include "testing/temp_machine.h"

namespace platform {
using testing_support::ReadRegistryValue;
using testing_support::StoredValue;

namespace {

using testing_support::TempMachine;

// The space in the name is deliberate test material too: the tree deletion test creates a sibling
// whose name starts with this whole text.
constexpr const char* kTestKey = "SOFTWARE\\Glaven Test";

// Opens the key when it exists already and creates it otherwise, so tests also use it to get a
// second handle on a key. It checks with EXPECT because ASSERT can only be used in functions
// returning void; a failure is recorded with the path and the test goes on. Many callers drop the
// handle, when only the key has to exist.
HKEY Create(const std::string& path, DWORD access = KEY_ALL_ACCESS,
            HKEY root = HKEY_LOCAL_MACHINE) {
  HKEY key = 0;
  EXPECT_EQ(RegCreateKeyEx(root, path, REG_OPTION_NON_VOLATILE, access, key, nullptr),
            (LONG)ERROR_SUCCESS)
      << path;
  return key;
}

// Stores the text as UTF-16LE with its terminator, so the byte count is twice the units plus two:
// "abc" takes (3 + 1) * 2 = 8 bytes, the number the buffer size test relies on.
LONG SetSz(HKEY key, const std::string& name, const std::string& text) {
  std::vector<uint8_t> data = ToUtf16LeBytes(text, true);
  return RegSetValueEx(key, name, REG_SZ, data.data(), static_cast<DWORD>(data.size()));
}

// Hands over the DWORD's own memory, so the stored bytes follow the host's byte order; the
// read-only test expects 1 to come back as 1, 0, 0, 0.
LONG SetDword(HKEY key, const std::string& name, DWORD value) {
  return RegSetValueEx(key, name, REG_DWORD, &value, sizeof value);
}

// Collects the names in index order until the end is reported. Any other error is recorded and
// also leaves the loop, which would otherwise repeat a failing call without end.
std::vector<std::string> ValueNames(HKEY key) {
  std::vector<std::string> names;
  for (DWORD i = 0;; ++i) {
    std::string name;
    // Has to be set again for every index: the call replaces it with the length of the name found,
    // so after "zeta" it would be 4 and a longer name would no longer fit.
    DWORD chars = 300;
    LONG rc = RegEnumValue(key, i, name, chars, nullptr, nullptr, nullptr);
    if (rc == (LONG)ERROR_NO_MORE_ITEMS) break;
    EXPECT_EQ(rc, (LONG)ERROR_SUCCESS);
    if (rc != (LONG)ERROR_SUCCESS) break;
    names.push_back(name);
  }
  return names;
}

TEST(RegistryKeys, CreateOpenAreCaseInsensitiveAndKeepTheFirstSpelling) {
  TempMachine machine;
  HKEY key = 0;
  DWORD disposition = 0;
  // The parent does not exist yet either, so this also creates the level in between, which is
  // opened by itself further down.
  ASSERT_EQ(RegCreateKeyEx(HKEY_LOCAL_MACHINE, "SOFTWARE\\Vorantis\\Q7", 0, KEY_ALL_ACCESS, key,
                           &disposition),
            (LONG)ERROR_SUCCESS);
  EXPECT_EQ(disposition, REG_CREATED_NEW_KEY);
  HKEY again = 0;
  // Differs from the first path in letter case and by a trailing backslash; both must lead to the
  // existing key, and the disposition proves that no second one was made.
  ASSERT_EQ(RegCreateKeyEx(HKEY_LOCAL_MACHINE, "software\\VORANTIS\\q7\\", 0, KEY_READ, again,
                           &disposition),
            (LONG)ERROR_SUCCESS);
  EXPECT_EQ(disposition, REG_OPENED_EXISTING_KEY);
  ASSERT_EQ(SetSz(key, "Path", "x"), (LONG)ERROR_SUCCESS);
  EXPECT_EQ(ReadRegistryValue(again, "PATH").result, (LONG)ERROR_SUCCESS);  // the same key

  HKEY parent = 0;
  ASSERT_EQ(RegOpenKeyEx(HKEY_LOCAL_MACHINE, "Software\\vorantis", KEY_READ, parent),
            (LONG)ERROR_SUCCESS);
  std::string name;
  // The listing shows the spelling used at creation, not the later "q7", and index 1 is already
  // past the end because the second call added nothing.
  ASSERT_EQ(RegEnumKey(parent, 0, name), (LONG)ERROR_SUCCESS);
  EXPECT_EQ(name, "Q7");
  EXPECT_EQ(RegEnumKey(parent, 1, name), (LONG)ERROR_NO_MORE_ITEMS);

  HKEY missing = 0;
  EXPECT_EQ(RegOpenKeyEx(HKEY_LOCAL_MACHINE, "SOFTWARE\\Vorantis\\Q8", KEY_READ, missing),
            (LONG)ERROR_FILE_NOT_FOUND);
  // The code is both returned and left as the last error, so callers may use either.
  EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(RegCloseKey(key), (LONG)ERROR_SUCCESS);
  // Closing twice is an error rather than a silent success, which the next test uses to find out
  // whether a handle is still open.
  EXPECT_EQ(RegCloseKey(key), (LONG)ERROR_INVALID_HANDLE);
  EXPECT_EQ(SetSz(key, "Path", "x"), (LONG)ERROR_INVALID_HANDLE);
}

TEST(RegistryKeys, TheHolderClosesItsKeyExactlyOnce) {
  TempMachine machine;
  // Passes the holder's Receive() as the output handle, so whatever the holder had before must be
  // released before the new handle is written.
  const auto open = [](RegKey& holder) {
    return RegCreateKeyEx(HKEY_LOCAL_MACHINE, "SOFTWARE\\Vorantis", 0, KEY_ALL_ACCESS,
                          holder.Receive(), nullptr);
  };
  HKEY first = 0, second = 0, moved = 0;
  {
    RegKey holder;
    ASSERT_EQ(open(holder), (LONG)ERROR_SUCCESS);
    first = holder.Get();
    ASSERT_EQ(open(holder), (LONG)ERROR_SUCCESS);  // the key held before is closed first
    second = holder.Get();
    // RegCloseKey serves as a probe: it fails only if the handle is closed already. This also
    // needs the second handle to have another number than the first, or the call would close the
    // second one.
    EXPECT_EQ(RegCloseKey(first), (LONG)ERROR_INVALID_HANDLE);
    RegKey taker(std::move(holder));
    // The moved-from holder must be empty; otherwise both destructors would close the same handle
    // at the end of the scope.
    EXPECT_FALSE(holder);
    moved = taker.Get();
    EXPECT_EQ(moved, second);
  }
  EXPECT_EQ(RegCloseKey(moved), (LONG)ERROR_INVALID_HANDLE);  // closed when the scope ended

  RegKey early;
  ASSERT_EQ(open(early), (LONG)ERROR_SUCCESS);
  const HKEY raw = early.Get();
  EXPECT_EQ(early.Close(), (LONG)ERROR_SUCCESS);
  EXPECT_EQ(early.Close(), (LONG)ERROR_SUCCESS);  // nothing held any more
  EXPECT_EQ(RegCloseKey(raw), (LONG)ERROR_INVALID_HANDLE);
}

TEST(RegistryKeys, MalformedPathsAreRefused) {
  TempMachine machine;
  // The paths cover a leading backslash, an empty component between two backslashes, and both
  // sides of the length limit for one component: 255 characters pass and 256 do not.
  struct Case {
    std::string path;
    DWORD result;
  } cases[] = {
      {"\\SOFTWARE\\X", ERROR_BAD_PATHNAME},
      {"SOFTWARE\\\\X", ERROR_BAD_PATHNAME},
      {"SOFTWARE\\" + std::string(256, 'k'), ERROR_INVALID_PARAMETER},
      {"SOFTWARE\\" + std::string(255, 'k'), ERROR_SUCCESS},
  };
  for (const Case& c : cases) {
    HKEY key = 0;
    // Only the start of the path goes into the failure message, since the longest one has 9 + 256
    // = 265 characters.
    EXPECT_EQ(RegCreateKeyEx(HKEY_LOCAL_MACHINE, c.path, 0, KEY_ALL_ACCESS, key, nullptr),
              (LONG)c.result)
        << c.path.substr(0, 20);
  }
  HKEY key = 0;
  // A number that is neither a predefined root nor an open handle is refused even though the path
  // is well formed.
  EXPECT_EQ(RegCreateKeyEx(0x1234, "X", 0, KEY_ALL_ACCESS, key, nullptr),
            (LONG)ERROR_INVALID_HANDLE);
}

TEST(RegistryKeys, HandlesAllowOnlyTheRightsAskedFor) {
  TempMachine machine;
  HKEY full = Create(kTestKey);
  ASSERT_EQ(SetDword(full, "v", 1), (LONG)ERROR_SUCCESS);
  // Needed for the openExisting column: opening a present subkey through the create call must work
  // even with a handle that may not create any.
  Create(std::string(kTestKey) + "\\Existing");

  // One row per access mask, with the result expected from each operation. KEY_SET_VALUE and
  // KEY_WRITE differ only in createNew, because the latter includes the right to create subkeys.
  struct Case {
    DWORD access;
    LONG set, query, enumKey, createNew, openExisting;
  } cases[] = {
      {KEY_READ, ERROR_ACCESS_DENIED, ERROR_SUCCESS, ERROR_SUCCESS, ERROR_ACCESS_DENIED,
       ERROR_SUCCESS},
      {KEY_SET_VALUE, ERROR_SUCCESS, ERROR_ACCESS_DENIED, ERROR_ACCESS_DENIED, ERROR_ACCESS_DENIED,
       ERROR_SUCCESS},
      {KEY_WRITE, ERROR_SUCCESS, ERROR_ACCESS_DENIED, ERROR_ACCESS_DENIED, ERROR_SUCCESS,
       ERROR_SUCCESS},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.access);
    HKEY key = 0;
    ASSERT_EQ(RegOpenKeyEx(HKEY_LOCAL_MACHINE, kTestKey, c.access, key), (LONG)ERROR_SUCCESS);
    EXPECT_EQ(SetDword(key, "v", 2), c.set);
    DWORD size = 0;
    EXPECT_EQ(RegQueryValueEx(key, "v", nullptr, nullptr, &size), c.query);
    std::string name;
    EXPECT_EQ(RegEnumKey(key, 0, name), c.enumKey);
    HKEY sub = 0;
    // The counter gives each round its own name (New0, New1, New2). With a shared name, a round
    // after a successful creation would open an existing key and no longer test the create right.
    EXPECT_EQ(RegCreateKeyEx(key, "New" + std::to_string(n++), 0, KEY_READ, sub, nullptr),
              c.createNew);
    EXPECT_EQ(RegCreateKeyEx(key, "Existing", 0, KEY_READ, sub, nullptr), c.openExisting);
    RegCloseKey(key);
  }
}

TEST(RegistryValues, KeepTypeAndBytesOfEveryKind) {
  TempMachine machine;
  HKEY key = Create(kTestKey);
  // The store must not interpret what it is given: the rows include the unnamed default value,
  // text without a terminator, an empty value and a type number that Windows does not define.
  struct Case {
    std::string name;
    DWORD type;
    std::vector<uint8_t> data;
  } cases[] = {
      {"", REG_SZ, ToUtf16LeBytes("default", true)},
      {"Text", REG_SZ, ToUtf16LeBytes("C:\\Program Files\\Vorantis \xC3\xA9", true)},
      {"NoTerminator", REG_SZ, {'a', 0, 'b', 0}},
      {"Multi", REG_MULTI_SZ, MakeMultiString({"a", "bc"})},
      {"Number", REG_DWORD, {0x10, 0x01, 0, 0}},
      {"Bytes", REG_BINARY, {0x60, 0xEA, 0x00}},
      {"Empty", REG_BINARY, {}},
      {"Odd type", 0x12345, {1, 2, 3}},
  };
  for (const Case& c : cases)
    ASSERT_EQ(RegSetValueEx(key, c.name, c.type, c.data.data(), static_cast<DWORD>(c.data.size())),
              (LONG)ERROR_SUCCESS);
  // Reading back through a fresh handle with read access only shows that the values belong to the
  // key and not to the handle that wrote them.
  RegCloseKey(key);
  ASSERT_EQ(RegOpenKeyEx(HKEY_LOCAL_MACHINE, kTestKey, KEY_READ, key), (LONG)ERROR_SUCCESS);
  for (const Case& c : cases) {
    StoredValue r = ReadRegistryValue(key, c.name);
    EXPECT_EQ(r.result, (LONG)ERROR_SUCCESS) << c.name;
    EXPECT_EQ(r.type, c.type) << c.name;
    EXPECT_EQ(r.data, c.data) << c.name;
  }
  // Index 1 is the row named "Text", found here in another letter case.
  EXPECT_EQ(ReadRegistryValue(key, "TEXT").data, cases[1].data);
  EXPECT_EQ(ReadRegistryValue(key, "Missing").result, (LONG)ERROR_FILE_NOT_FOUND);
  DWORD count = 0;
  ASSERT_EQ(RegQueryInfoKey(key, nullptr, &count), (LONG)ERROR_SUCCESS);
  // The default value with the empty name counts like the others, so all eight rows are included.
  EXPECT_EQ(count, std::size(cases));
  HKEY writable = Create(kTestKey);
  // A null pointer is an error when the size is not zero; the "Empty" row above passes with size
  // 0, where an empty vector may also hand over a null pointer.
  EXPECT_EQ(RegSetValueEx(writable, "x", REG_BINARY, nullptr, 4), (LONG)ERROR_INVALID_PARAMETER);
}

TEST(RegistryValues, QueryAnswersBufferSizesAsWindowsDoes) {
  TempMachine machine;
  HKEY key = Create(kTestKey);
  ASSERT_EQ(SetSz(key, "s", "abc"), (LONG)ERROR_SUCCESS);  // 8 bytes
  // Every row expects 8 as the size afterwards, including those that fail, so a caller can
  // allocate that much and ask again.
  struct Case {
    bool withBuffer;
    DWORD room;
    LONG result;
    DWORD sizeAfter;
  } cases[] = {
      {false, 0, ERROR_SUCCESS, 8},  // size only
      {true, 7, ERROR_MORE_DATA, 8}, {true, 0, ERROR_MORE_DATA, 8},
      {true, 8, ERROR_SUCCESS, 8},   {true, 64, ERROR_SUCCESS, 8},
  };
  for (const Case& c : cases) {
    uint8_t buffer[64];
    // The fill pattern makes a write beyond the value visible: with room for 64 bytes, byte 8 must
    // still be 0xCC after the call.
    std::memset(buffer, 0xCC, sizeof buffer);
    DWORD type = 0, size = c.room;
    EXPECT_EQ(RegQueryValueEx(key, "s", &type, c.withBuffer ? buffer : nullptr, &size), c.result)
        << c.room;
    EXPECT_EQ(size, c.sizeAfter);
    // The type is reported even when the data does not fit.
    EXPECT_EQ(type, REG_SZ);
    if (c.result == (LONG)ERROR_SUCCESS && c.withBuffer) {
      EXPECT_EQ(std::memcmp(buffer, "a\0b\0c\0\0\0", 8), 0);
      if (c.room > 8) {
        EXPECT_EQ(buffer[8], 0xCC);
      }
    }
  }
  uint8_t buffer[8];
  // A buffer without a size is refused, since the call could not know how much it may write.
  EXPECT_EQ(RegQueryValueEx(key, "s", nullptr, buffer, nullptr), (LONG)ERROR_INVALID_PARAMETER);
}

TEST(RegistryValues, EnumerationFollowsCreationOrder) {
  TempMachine machine;
  HKEY key = Create(kTestKey);
  for (const char* name : {"zeta", "Alpha", "mid", "beta"})
    ASSERT_EQ(SetDword(key, name, 1), (LONG)ERROR_SUCCESS);
  // Rewriting a value (another type, another spelling) keeps its place.
  ASSERT_EQ(SetSz(key, "ALPHA", "now text"), (LONG)ERROR_SUCCESS);
  EXPECT_EQ(ValueNames(key), (std::vector<std::string>{"zeta", "Alpha", "mid", "beta"}));
  EXPECT_EQ(ReadRegistryValue(key, "alpha").type, REG_SZ);

  // A deleted name that is set again counts as new and moves to the end, unlike a rewritten one:
  // "mid" goes from index 2 to index 3.
  ASSERT_EQ(RegDeleteValue(key, "MID"), (LONG)ERROR_SUCCESS);
  EXPECT_EQ(RegDeleteValue(key, "mid"), (LONG)ERROR_FILE_NOT_FOUND);
  ASSERT_EQ(SetDword(key, "mid", 2), (LONG)ERROR_SUCCESS);
  EXPECT_EQ(ValueNames(key), (std::vector<std::string>{"zeta", "Alpha", "beta", "mid"}));

  // Name room in UTF-16 units with the terminator: "zeta" needs 5.
  std::string name = "unchanged";
  DWORD chars = 4;
  EXPECT_EQ(RegEnumValue(key, 0, name, chars, nullptr, nullptr, nullptr), (LONG)ERROR_MORE_DATA);
  // Five units are just enough, and on success the count comes back without the terminator, hence
  // 4 below. A null data pointer with a size pointer asks for the data size alone.
  chars = 5;
  DWORD type = 0, size = 0;
  ASSERT_EQ(RegEnumValue(key, 0, name, chars, &type, nullptr, &size), (LONG)ERROR_SUCCESS);
  EXPECT_EQ(name, "zeta");
  EXPECT_EQ(chars, 4u);
  EXPECT_EQ(type, REG_DWORD);
  EXPECT_EQ(size, 4u);
  uint8_t small[2];
  size = sizeof small;
  // Name room is ample here, so the error can only come from the data buffer, where a 4-byte DWORD
  // meets 2 bytes. The size needed is still reported.
  chars = 260;
  EXPECT_EQ(RegEnumValue(key, 0, name, chars, &type, small, &size), (LONG)ERROR_MORE_DATA);
  EXPECT_EQ(size, 4u);
  chars = 260;
  // Four values occupy the indexes 0 to 3, so index 4 is the first one past the end.
  EXPECT_EQ(RegEnumValue(key, 4, name, chars, nullptr, nullptr, nullptr),
            (LONG)ERROR_NO_MORE_ITEMS);
}

TEST(RegistryValues, ValuesAddedWhileEnumeratingLieBeyondTheCount) {
  TempMachine machine;
  HKEY key = Create(kTestKey);
  for (const char* name : {"a", "b", "c"}) ASSERT_EQ(SetDword(key, name, 1), (LONG)ERROR_SUCCESS);
  DWORD count = 0;
  ASSERT_EQ(RegQueryInfoKey(key, nullptr, &count), (LONG)ERROR_SUCCESS);
  // The loop is bounded by the count taken beforehand, because each round appends a value: at i =
  // 0 "a_VE1" lands at index 3, leaving "b" at index 1. Looping until the end is reported would
  // run into the added values and add more for each of them.
  for (DWORD i = 0; i < count; ++i) {
    std::string name;
    DWORD chars = 260;
    ASSERT_EQ(RegEnumValue(key, i, name, chars, nullptr, nullptr, nullptr), (LONG)ERROR_SUCCESS);
    ASSERT_EQ(SetDword(key, name + "_VE1", 2), (LONG)ERROR_SUCCESS);
  }
  EXPECT_EQ(ValueNames(key), (std::vector<std::string>{"a", "b", "c", "a_VE1", "b_VE1", "c_VE1"}));
}

// Stops at the first failure of whatever kind, so an error looks like the end of the list; tests
// that care about the code use SubkeyAt.
std::vector<std::string> SubkeyNames(HKEY key) {
  std::vector<std::string> names;
  std::string name;
  for (DWORD i = 0; RegEnumKey(key, i, name) == (LONG)ERROR_SUCCESS; ++i) names.push_back(name);
  return names;
}

// Folds the error code into the returned text, so one comparison checks either the name or the
// exact failure.
std::string SubkeyAt(HKEY key, DWORD index) {
  std::string name;
  LONG rc = RegEnumKey(key, index, name);
  return rc == (LONG)ERROR_SUCCESS ? name : "error " + std::to_string(rc);
}

// The same as SubkeyAt for value names; the name room of 300 units is far more than the names used
// here need.
std::string ValueAt(HKEY key, DWORD index) {
  std::string name;
  DWORD chars = 300;
  LONG rc = RegEnumValue(key, index, name, chars, nullptr, nullptr, nullptr);
  return rc == (LONG)ERROR_SUCCESS ? name : "error " + std::to_string(rc);
}

// An index names what the key holds at the moment of the call, also when the key changed
// since the previous index was asked for (listings are kept per handle between calls).
TEST(RegistryListings, EachIndexSeesTheKeyAsItIsNow) {
  TempMachine machine;
  std::string path = kTestKey;
  HKEY key = Create(path);
  // Subkeys are listed in name order regardless of case, so "D" comes between "b" and "f";
  // comparing raw bytes would put it first.
  for (const char* name : {"b", "D", "f"}) Create(path + "\\" + name);
  for (const char* name : {"v1", "v2", "v3"}) {
    ASSERT_EQ(SetDword(key, name, 1), (LONG)ERROR_SUCCESS);
  }
  HKEY other = Create(path);  // a second handle on the same key keeps its own listing

  // These two calls make both handles build their listings before the key changes, otherwise the
  // checks after the change could not catch a stale one.
  EXPECT_EQ(SubkeyAt(key, 0), "b");
  EXPECT_EQ(SubkeyAt(other, 1), "D");
  Create(path + "\\a");  // sorts first: everything moves up one place
  EXPECT_EQ(SubkeyAt(key, 1), "b");
  EXPECT_EQ(SubkeyAt(other, 1), "b");
  ASSERT_EQ(RegDeleteTree(HKEY_LOCAL_MACHINE, path + "\\D"), (LONG)ERROR_SUCCESS);
  // The subkeys are now a, b and f, so "f" is at index 2 and index 3 is past the end.
  EXPECT_EQ(SubkeyAt(key, 2), "f");
  EXPECT_EQ(SubkeyAt(key, 3), "error " + std::to_string(ERROR_NO_MORE_ITEMS));
  EXPECT_EQ(SubkeyNames(key), (std::vector<std::string>{"a", "b", "f"}));

  EXPECT_EQ(ValueAt(key, 0), "v1");
  ASSERT_EQ(RegDeleteValue(key, "v1"), (LONG)ERROR_SUCCESS);
  EXPECT_EQ(ValueAt(key, 0), "v2");
  ASSERT_EQ(SetDword(key, "v4", 1), (LONG)ERROR_SUCCESS);
  // The values are now v2, v3 and v4, the new one at the end.
  EXPECT_EQ(ValueAt(key, 2), "v4");
  // Rewritten data is read at the call, not from the listing.
  ASSERT_EQ(SetSz(key, "v2", "text"), (LONG)ERROR_SUCCESS);
  DWORD type = 0, chars = 300;
  std::string name;
  ASSERT_EQ(RegEnumValue(key, 0, name, chars, &type, nullptr, nullptr), (LONG)ERROR_SUCCESS);
  EXPECT_EQ(type, REG_SZ);

  // What a rolled-back transaction made is gone from the next index asked for.
  ASSERT_EQ(RegBeginTransaction(), (LONG)ERROR_SUCCESS);
  Create(path + "\\c");
  ASSERT_EQ(SetDword(key, "v5", 1), (LONG)ERROR_SUCCESS);
  // Reading inside the transaction matters: it makes the handle keep listings that contain the
  // uncommitted "c" and "v5", which the rollback then has to invalidate.
  EXPECT_EQ(SubkeyAt(key, 2), "c");
  EXPECT_EQ(ValueAt(key, 3), "v5");
  RegRollbackTransaction();
  // Without "c" the subkeys are a, b and f again, and index 3 lies past the values v2, v3 and v4.
  EXPECT_EQ(SubkeyAt(key, 2), "f");
  EXPECT_EQ(ValueAt(key, 3), "error " + std::to_string(ERROR_NO_MORE_ITEMS));

  // A closed handle lists nothing any more; the predefined roots keep listings as well.
  ASSERT_EQ(RegCloseKey(other), (LONG)ERROR_SUCCESS);
  EXPECT_EQ(SubkeyAt(other, 0), "error " + std::to_string(ERROR_INVALID_HANDLE));
  HKEY root = HKEY_LOCAL_MACHINE;
  // Lists the root once before the new key is added, so that a listing exists which could go
  // stale.
  std::vector<std::string> top = SubkeyNames(root);
  Create("AAA First");
  EXPECT_EQ(SubkeyAt(root, 0), "AAA First");
  EXPECT_EQ(SubkeyNames(root).size(), top.size() + 1);
}

TEST(RegistryReadOnly, RefusesEveryWriteAtAndBelowTheKey) {
  TempMachine machine;
  std::string path = kTestKey;
  HKEY before = Create(path);
  HKEY childBefore = Create(path + "\\Child");
  // The value and both handles have to exist before the mark is set, since afterwards nothing
  // below this key can be created or opened for writing.
  ASSERT_EQ(SetDword(before, "v", 1), (LONG)ERROR_SUCCESS);
  ASSERT_EQ(RegSetReadOnly(HKEY_LOCAL_MACHINE, path, true), (LONG)ERROR_SUCCESS);

  HKEY key = 0;
  EXPECT_EQ(RegOpenKeyEx(HKEY_LOCAL_MACHINE, path, KEY_SET_VALUE, key), (LONG)ERROR_ACCESS_DENIED);
  // The mark is inherited: the child itself carries none, yet asking for write access to it fails
  // already when it is opened.
  EXPECT_EQ(RegOpenKeyEx(HKEY_LOCAL_MACHINE, path + "\\child", KEY_WRITE, key),
            (LONG)ERROR_ACCESS_DENIED);
  EXPECT_EQ(RegCreateKeyEx(HKEY_LOCAL_MACHINE, path, 0, KEY_WRITE, key, nullptr),
            (LONG)ERROR_ACCESS_DENIED);
  // Asks only for read access to the new key, but creating it would change the marked one, so it
  // is refused all the same.
  EXPECT_EQ(RegCreateKeyEx(HKEY_LOCAL_MACHINE, path + "\\New", 0, KEY_READ, key, nullptr),
            (LONG)ERROR_ACCESS_DENIED);
  EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
  // Handles opened earlier lose their write rights too.
  EXPECT_EQ(SetDword(before, "v", 2), (LONG)ERROR_ACCESS_DENIED);
  EXPECT_EQ(SetDword(childBefore, "v", 2), (LONG)ERROR_ACCESS_DENIED);
  EXPECT_EQ(RegDeleteValue(before, "v"), (LONG)ERROR_ACCESS_DENIED);
  EXPECT_EQ(RegDeleteTree(HKEY_LOCAL_MACHINE, path), (LONG)ERROR_ACCESS_DENIED);
  // A marked key below protects its parents from deletion as a whole.
  EXPECT_EQ(RegDeleteTree(HKEY_LOCAL_MACHINE, "SOFTWARE"), (LONG)ERROR_ACCESS_DENIED);

  ASSERT_EQ(RegOpenKeyEx(HKEY_LOCAL_MACHINE, path, KEY_READ, key), (LONG)ERROR_SUCCESS);
  StoredValue r = ReadRegistryValue(key, "v");
  // Still the 1 written at the start, so the refused writes and deletions left the value alone.
  EXPECT_EQ(r.data, (std::vector<uint8_t>{1, 0, 0, 0}));

  ASSERT_EQ(RegSetReadOnly(HKEY_LOCAL_MACHINE, path, false), (LONG)ERROR_SUCCESS);
  // The handle opened before the mark can write again without being reopened, so the mark is
  // checked at each write and not stored in the handle for good.
  EXPECT_EQ(SetDword(before, "v", 3), (LONG)ERROR_SUCCESS);
  // Marking a key never creates it.
  EXPECT_EQ(RegSetReadOnly(HKEY_LOCAL_MACHINE, path + "\\Missing", true),
            (LONG)ERROR_FILE_NOT_FOUND);
}

TEST(RegistryKeys, DeleteTreeRemovesEverythingBelow) {
  TempMachine machine;
  std::string path = kTestKey;
  HKEY top = Create(path);
  HKEY deep = Create(path + "\\A\\B");
  ASSERT_EQ(SetDword(deep, "v", 1), (LONG)ERROR_SUCCESS);
  ASSERT_EQ(SetDword(top, "v", 1), (LONG)ERROR_SUCCESS);
  // Its name begins with the full name of the key to be deleted, so a deletion that matched paths
  // by text prefix would take it along.
  Create("SOFTWARE\\Glaven Test Sibling");

  ASSERT_EQ(RegDeleteTree(HKEY_LOCAL_MACHINE, path + "\\a"), (LONG)ERROR_SUCCESS);
  // The handle is still open but its key is gone, which is reported differently from a closed
  // handle.
  EXPECT_EQ(SetDword(deep, "v", 2), (LONG)ERROR_KEY_DELETED);
  // Starting from 9 makes sure that the 0 and 1 checked below were written by the call.
  DWORD subKeys = 9, values = 9;
  ASSERT_EQ(RegQueryInfoKey(top, &subKeys, &values), (LONG)ERROR_SUCCESS);
  EXPECT_EQ(subKeys, 0u);
  EXPECT_EQ(values, 1u);
  // The first deletion found "A" under the spelling "a"; now neither spelling exists.
  EXPECT_EQ(RegDeleteTree(HKEY_LOCAL_MACHINE, path + "\\A"), (LONG)ERROR_FILE_NOT_FOUND);

  ASSERT_EQ(RegDeleteTree(HKEY_LOCAL_MACHINE, path), (LONG)ERROR_SUCCESS);
  HKEY key = 0;
  EXPECT_EQ(RegOpenKeyEx(HKEY_LOCAL_MACHINE, path, KEY_READ, key), (LONG)ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(RegOpenKeyEx(HKEY_LOCAL_MACHINE, "SOFTWARE\\Glaven Test Sibling", KEY_READ, key),
            (LONG)ERROR_SUCCESS);
}

TEST(RegistryTransactions, GroupWritesIntoOneCommit) {
  TempMachine machine;
  HKEY key = Create(kTestKey);
  HKEY locked = Create("SOFTWARE\\Locked");
  ASSERT_EQ(RegSetReadOnly(HKEY_LOCAL_MACHINE, "SOFTWARE\\Locked", true), (LONG)ERROR_SUCCESS);

  ASSERT_EQ(RegBeginTransaction(), (LONG)ERROR_SUCCESS);
  ASSERT_EQ(SetDword(key, "dropped", 1), (LONG)ERROR_SUCCESS);
  // The write succeeded inside the transaction, so its absence afterwards is due to the rollback
  // alone.
  RegRollbackTransaction();
  EXPECT_EQ(ReadRegistryValue(key, "dropped").result, (LONG)ERROR_FILE_NOT_FOUND);

  ASSERT_EQ(RegBeginTransaction(), (LONG)ERROR_SUCCESS);
  ASSERT_EQ(SetDword(key, "kept1", 1), (LONG)ERROR_SUCCESS);
  // A refused write must not spoil the transaction around it: the value before it and the one
  // after it are both committed.
  EXPECT_EQ(SetDword(locked, "refused", 1), (LONG)ERROR_ACCESS_DENIED);
  ASSERT_EQ(SetDword(key, "kept2", 1), (LONG)ERROR_SUCCESS);
  ASSERT_EQ(RegCommitTransaction(), (LONG)ERROR_SUCCESS);
  EXPECT_EQ(ValueNames(key), (std::vector<std::string>{"kept1", "kept2"}));
}

TEST(RegistryImages, EachImageHasItsOwnRegistry) {
  HKEY stale = 0;
  {
    // The inner scope ends this image before the second one is set up, while the handle's number
    // lives on outside.
    TempMachine first;
    stale = Create(kTestKey);
    ASSERT_EQ(SetDword(stale, "first", 1), (LONG)ERROR_SUCCESS);
  }
  TempMachine second;
  // The old number must not reach into the new image, even though the path it stood for could
  // exist there too.
  EXPECT_EQ(SetDword(stale, "first", 2), (LONG)ERROR_INVALID_HANDLE);
  HKEY key = 0;
  EXPECT_EQ(RegOpenKeyEx(HKEY_LOCAL_MACHINE, kTestKey, KEY_READ, key), (LONG)ERROR_FILE_NOT_FOUND);
}

TEST(RegistryDefaults, FreshImageHoldsTheXpKeys) {
  TempMachine machine;
  HKEY aliases = 0;
  // Asking for write rights as well shows that this default key is not marked read-only, since a
  // marked one would refuse them on opening.
  ASSERT_EQ(RegOpenKeyEx(HKEY_LOCAL_MACHINE, "System\\CurrentControlSet\\Services\\Npfs\\Aliases",
                         KEY_READ | KEY_SET_VALUE | KEY_CREATE_SUB_KEY, aliases),
            (LONG)ERROR_SUCCESS);
  std::vector<std::string> names = ValueNames(aliases);
  // Without this check an empty key would let the loop below pass without testing anything.
  ASSERT_FALSE(names.empty());
  for (const std::string& name : names) {
    StoredValue r = ReadRegistryValue(aliases, name);
    EXPECT_EQ(r.type, REG_MULTI_SZ) << name;
    EXPECT_FALSE(SplitMultiString(r.data.data(), r.data.size()).empty()) << name;
  }
  HKEY session = 0;
  ASSERT_EQ(RegOpenKeyEx(HKEY_LOCAL_MACHINE, "SYSTEM\\CurrentControlSet\\Control\\Session Manager",
                         KEY_READ, session),
            (LONG)ERROR_SUCCESS);
  // The key exists in a fresh image but this value does not, so a reader has to cope with its
  // absence.
  EXPECT_EQ(ReadRegistryValue(session, "PendingFileRenameOperations").result, (LONG)ERROR_FILE_NOT_FOUND);
  HKEY version = 0;
  ASSERT_EQ(RegOpenKeyEx(HKEY_LOCAL_MACHINE, "SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion",
                         KEY_READ, version),
            (LONG)ERROR_SUCCESS);
  StoredValue r = ReadRegistryValue(version, "CSDVersion");
  EXPECT_EQ(FromUtf16LeBytes(r.data.data(), r.data.size()), "Service Pack 2");
  HKEY software = 0;
  EXPECT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, "Software", KEY_READ, software), (LONG)ERROR_SUCCESS);
}

TEST(RegistryNames, MultiStringsAndRoots) {
  // Each row is checked in both directions. An empty list is a single NUL unit, {"a"} has the
  // string's own NUL and the final one (6 bytes), and the two UTF-8 bytes of the last string
  // become the one unit 0xE9.
  struct Case {
    std::vector<std::string> strings;
    std::vector<uint8_t> bytes;
  } cases[] = {
      {{}, {0, 0}},
      {{"a"}, {'a', 0, 0, 0, 0, 0}},
      {{"ab", "\xC3\xA9"}, {'a', 0, 'b', 0, 0, 0, 0xE9, 0, 0, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(MakeMultiString(c.strings), c.bytes);
    EXPECT_EQ(SplitMultiString(c.bytes.data(), c.bytes.size()), c.strings);
  }
  // Without its final NUL, and stopping at the empty string that ends the list.
  const uint8_t unterminated[] = {'a', 0, 0, 0, 'b', 0};
  EXPECT_EQ(SplitMultiString(unterminated, sizeof unterminated),
            (std::vector<std::string>{"a", "b"}));
  // The "b" after the empty string must be ignored, although it lies within the size given.
  const uint8_t stops[] = {'a', 0, 0, 0, 0, 0, 'b', 0, 0, 0};
  EXPECT_EQ(SplitMultiString(stops, sizeof stops), (std::vector<std::string>{"a"}));

  EXPECT_EQ(RootFromName("hklm"), HKEY_LOCAL_MACHINE);
  EXPECT_EQ(RootFromName("HKEY_CURRENT_USER"), HKEY_CURRENT_USER);
  EXPECT_EQ(RootFromName("HKU"), HKEY_USERS);
  // An unknown root name gives 0, which callers can test for; short and long names are accepted in
  // any letter case.
  EXPECT_EQ(RootFromName("HKXX"), 0u);
  EXPECT_EQ(RootName(HKEY_CLASSES_ROOT), "HKEY_CLASSES_ROOT");
}

}  // namespace
}  // namespace platform
