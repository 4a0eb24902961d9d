/*
 * Tests the symbol expanders and the OS type functions against a TempMachine, whose folders and
 * Windows version the tests choose or change. The machine has to exist before a folder or version
 * is read, so tests that need one create it first. The expander tests run the same sources through
 * the direct functions and through CPackagePathSymbols, whose answers must agree as long as the
 * folders have not changed since it was made. The OS tests go from version to type, and between
 * types and names in both directions.
 */
#include "core/path_symbols.h"

#include <optional>

#include <gtest/gtest.h>

#include "platform/machine.h"
#include "platform/special_folders.h"
#include "platform/text.h"
#include "testing/temp_machine.h"

namespace {

using testing_support::TempMachine;

// Counts pieces, not bytes or UTF-16 units: 129 times a four-byte character of two units is 516
// bytes but 258 units.
std::string Repeat(const std::string& piece, size_t times) {
  std::string text;
  for (size_t i = 0; i < times; ++i) text += piece;
  return text;
}

// One table of sources serves all three expanders, with a column for the package result and one
// for the script result. A row where the columns differ shows either the letter-case rule, as
// "$(csidl_program_files)" does, or a symbol that only one table has, as "$(CSIDL_WINDOWS)" does.
TEST(PathSymbolsTest, ExpandsEachTableWithItsOwnLetterCaseRule) {
  TempMachine machine;
  // An empty optional, which in a column means that the expander must return false.
  const std::optional<std::string> fails;
  const struct {
    std::string source;
    std::optional<std::string> package;  // result of ExpandPackagePath, none when it fails
    std::optional<std::string> script;   // result of ExpandScriptPath
  } cases[] = {
      {"$(CSIDL_PROGRAM_FILES)\\Vorantis\\Q7\\GlavenUI.exe",
       "C:\\Program Files\\Vorantis\\Q7\\GlavenUI.exe", "C:\\Program Files\\Vorantis\\Q7\\GlavenUI.exe"},
      {"", "", ""},
      {"C:\\plain\\text", "C:\\plain\\text", "C:\\plain\\text"},
      {"$(CSIDL_SYSTEM)\\drivers", "C:\\WINDOWS\\system32\\drivers", "C:\\WINDOWS\\system32\\drivers"},
      {"$(CSIDL_SYSTEM)", "C:\\WINDOWS\\system32", "C:\\WINDOWS\\system32"},
      {"$(CSIDL_PROGRAM_FILES);$(CSIDL_SYSTEM)", "C:\\Program Files;C:\\WINDOWS\\system32",
       "C:\\Program Files;C:\\WINDOWS\\system32"},
      {")x$(CSIDL_SYSTEM))", ")xC:\\WINDOWS\\system32)", ")xC:\\WINDOWS\\system32)"},
      {"$(CSIDL_PROGRAM_FILES", fails, fails},
      {"$(CSIDL_NOWHERE)", fails, fails},
      {"$()", fails, fails},
      {"$( CSIDL_SYSTEM )", fails, fails},
      {"$(csidl_program_files)", fails, "C:\\Program Files"},
      {"$(Csidl_System)\\x", fails, "C:\\WINDOWS\\system32\\x"},
      {"$(CSIDL_WINDOWS)", "C:\\WINDOWS", fails},
      {"$(CSIDL_STARTMENU)", fails, "C:\\Documents and Settings\\Administrator\\Start Menu"},
  };
  // Made after the machine, since it reads the folders in its constructor. It is held to the
  // package column.
  const CPackagePathSymbols symbols;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.source);
    // Old content in the output shows that an expander replaces it: the empty source must give "",
    // not "left over".
    std::string out = "left over";
    EXPECT_EQ(ExpandPackagePath(c.source, out), c.package.has_value());
    // The text is compared only on success; what a failure leaves behind is checked in
    // FailsWhenTheMachineLacksTheFolder.
    if (c.package) {
      EXPECT_EQ(out, *c.package);
    }
    out = "left over";
    EXPECT_EQ(symbols.Expand(c.source, out), c.package.has_value());
    if (c.package) {
      EXPECT_EQ(out, *c.package);
    }
    out = "left over";
    EXPECT_EQ(ExpandScriptPath(c.source, out), c.script.has_value());
    if (c.script) {
      EXPECT_EQ(out, *c.script);
    }
  }
}

// Writes the symbols of both tables out again and gets the expected folder by way of
// CsidlFromName. An entry that is missing from a table, or paired with another symbol's folder
// number, therefore shows up here. A symbol added to a table should be added to its list too.
TEST(PathSymbolsTest, EveryPackageSymbolNamesItsOwnFolder) {
  TempMachine machine;
  const char* names[] = {"CSIDL_PERSONAL", "CSIDL_MYMUSIC", "CSIDL_APPDATA", "CSIDL_LOCAL_APPDATA",
                         "CSIDL_INTERNET_CACHE", "CSIDL_COOKIES", "CSIDL_HISTORY",
                         "CSIDL_COMMON_APPDATA", "CSIDL_WINDOWS", "CSIDL_SYSTEM",
                         "CSIDL_PROGRAM_FILES", "CSIDL_MYPICTURES", "CSIDL_PROGRAM_FILES_COMMON",
                         "CSIDL_COMMON_DOCUMENTS", "CSIDL_COMMON_ADMINTOOLS", "CSIDL_ADMINTOOLS",
                         "CSIDL_RESOURCES", "CSIDL_RESOURCES_LOCALIZED"};
  for (const char* name : names) {
    SCOPED_TRACE(name);
    std::string folder, out;
    // Must succeed for the comparison to mean anything, so a folder the machine lacks ends the
    // test here.
    ASSERT_TRUE(platform::SHGetSpecialFolderPath(platform::CsidlFromName(name), folder));
    EXPECT_TRUE(ExpandPackagePath(std::string("$(") + name + ")", out));
    EXPECT_EQ(out, folder);
  }
  const char* scriptNames[] = {"CSIDL_PROGRAM_FILES", "CSIDL_SYSTEM", "CSIDL_APPDATA",
                               "CSIDL_STARTMENU", "CSIDL_DESKTOP", "CSIDL_DESKTOPDIRECTORY",
                               "CSIDL_INTERNET_CACHE"};
  for (const char* name : scriptNames) {
    SCOPED_TRACE(name);
    std::string folder, out;
    ASSERT_TRUE(platform::SHGetSpecialFolderPath(platform::CsidlFromName(name), folder));
    EXPECT_TRUE(ExpandScriptPath(std::string("$(") + name + ")", out));
    EXPECT_EQ(out, folder);
  }
}

TEST(PathSymbolsTest, FailsWhenTheMachineLacksTheFolder) {
  TempMachine machine;
  std::string error, out;
  // The value "none" takes the folder away from the machine, while its symbol stays in both
  // tables. The failures below thus come from the folder and not from an unknown name.
  ASSERT_TRUE(platform::SetMachineSetting("folder CSIDL_APPDATA", "none", error)) << error;
  EXPECT_FALSE(ExpandPackagePath("$(CSIDL_APPDATA)\\x", out));
  // The text before the symbol is copied before the folder is asked for, so "ab" stays in the
  // output. The check below reads the result of this call, which must stay the last one to write
  // out before it.
  EXPECT_FALSE(ExpandScriptPath("ab$(CSIDL_APPDATA)\\x", out));
  EXPECT_EQ(out, "ab");  // what was expanded before the failure
  // Built after the setting, so its map has no entry for the folder.
  EXPECT_FALSE(CPackagePathSymbols().Expand("$(CSIDL_APPDATA)\\x", out));
}

// Read once: a change to the machine's folders afterwards is not seen by an earlier reading.
TEST(PathSymbolsTest, SymbolsReadOnceKeepTheFoldersAsTheyWere) {
  TempMachine machine;
  // Has to be made before the two settings below, or it would read the changed folders.
  const CPackagePathSymbols before;
  std::string error, out;
  ASSERT_TRUE(platform::SetMachineSetting("folder CSIDL_PROGRAM_FILES", "D:\\Apps", error)) << error;
  ASSERT_TRUE(platform::SetMachineSetting("folder CSIDL_APPDATA", "none", error)) << error;
  // Both symbols still expand, although one folder has moved and the other is gone from the
  // machine.
  ASSERT_TRUE(before.Expand("$(CSIDL_PROGRAM_FILES)\\x;$(CSIDL_APPDATA)", out));
  EXPECT_EQ(out, "C:\\Program Files\\x;C:\\Documents and Settings\\Administrator\\Application Data");
  // A new object reads the folders again and sees the moved one.
  ASSERT_TRUE(CPackagePathSymbols().Expand("$(CSIDL_PROGRAM_FILES)\\x", out));
  EXPECT_EQ(out, "D:\\Apps\\x");
}

// Tries lengths on both sides of the limit, with characters of one, two and four bytes, to show
// that UTF-16 units are counted rather than bytes or characters.
TEST(PathSymbolsTest, ResultMustFit259Utf16Units) {
  TempMachine machine;
  const std::string system = "C:\\WINDOWS\\system32\\";  // 20 units
  const std::string e = "\xC3\xA9";                      // one unit, two bytes
  const std::string face = "\xF0\x9F\x98\x80";           // two units
  // The borders add up as follows: 129 faces and an "a" are 2 * 129 + 1 = 259 units, 130 faces are
  // 260. The system folder with its backslash is 20 units, so 239 more fit and 240 do not. After
  // 250 letters the folder's 19 units would make 269.
  const struct {
    std::string source;
    bool fits;
  } cases[] = {
      {Repeat("a", 259), true},
      {Repeat("a", 260), false},
      {Repeat(e, 259), true},
      {Repeat(face, 129) + "a", true},
      {Repeat(face, 130), false},
      {"$(CSIDL_SYSTEM)\\" + Repeat("a", 239), true},
      {"$(CSIDL_SYSTEM)\\" + Repeat("a", 240), false},
      {Repeat("a", 250) + "$(CSIDL_SYSTEM)", false},
      {Repeat("a", 10000), false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.source.size());
    std::string out;
    EXPECT_EQ(ExpandScriptPath(c.source, out), c.fits);
    EXPECT_EQ(ExpandPackagePath(c.source, out), c.fits);
    // Holds for the failing cases as well, because a piece that would pass the limit is refused
    // before anything of it is written.
    EXPECT_LE(platform::Utf16Length(out), 259u);
    EXPECT_EQ(CPackagePathSymbols().Expand(c.source, out), c.fits);
    EXPECT_LE(platform::Utf16Length(out), 259u);
  }
  std::string out;
  // The loop checks only whether the text fits; this compares the whole text at exactly 259 units.
  ASSERT_TRUE(ExpandScriptPath("$(CSIDL_SYSTEM)\\" + Repeat("a", 239), out));
  EXPECT_EQ(out, system + Repeat("a", 239));
}

// Besides the three versions with a type of their own, this covers the ways into
// OS_TYPE_PLATFORM_NT: an unlisted minor version of 5 ("5.3") and major versions above and below
// 5.
TEST(OsTypeTest, GetOsTypeFollowsTheMachineVersion) {
  const struct {
    const char* os;
    int type;
  } cases[] = {
      {"5.0", OS_TYPE_W2K},
      {"5.1", OS_TYPE_WINXP},
      {"5.2", OS_TYPE_WINSERVER_2003},
      {"5.3", OS_TYPE_PLATFORM_NT},
      {"6.1", OS_TYPE_PLATFORM_NT},
      {"4.0", OS_TYPE_PLATFORM_NT},
      {"win9x", OS_TYPE_PLATFORM_WIN32_WINDOWS},
      {"win31", OS_TYPE_PLATFORM_WIN32_WIN31},
      {"unavailable", OS_TYPE_UNKNOWN},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.os);
    // Lives for one round of the loop, so each version gets a machine of its own.
    TempMachine machine(c.os);
    EXPECT_EQ(GetOsType(), c.type);
  }
}

TEST(OsTypeTest, GetOsTypeIsReadAfreshOnEveryCall) {
  TempMachine machine("5.1");
  EXPECT_EQ(GetOsType(), OS_TYPE_WINXP);
  std::string error;
  // Changes the same machine between two calls; an answer kept from the first call would still be
  // OS_TYPE_WINXP.
  ASSERT_TRUE(platform::SetMachineSetting("os", "5.0", error)) << error;
  EXPECT_EQ(GetOsType(), OS_TYPE_W2K);
}

TEST(OsTypeTest, NamesAndTypesGoBothWays) {
  // The literal 0 to 5 also pins the numbers themselves, which a loop over the constants would
  // not.
  for (int type = 0; type <= 5; ++type) {
    std::string name = OsTypeName(type);
    EXPECT_EQ(OsTypeFromName(name), type) << name;
    EXPECT_EQ(OsTypeFromName(platform::ToLowerAscii(name)), type) << name;
  }
  EXPECT_EQ(OsTypeName(3), "OS_TYPE_PLATFORM_NT");
  EXPECT_EQ(OsTypeFromName("os_type_winxp"), OS_TYPE_WINXP);
  // Near misses: a longer name that starts with a valid one, a type number written as text, and
  // "wxp", which only OsCodeFromWord understands.
  for (const char* other : {"", "OS_TYPE_VISTA", "OS_TYPE_WINXP2", "1", "wxp"})
    EXPECT_EQ(OsTypeFromName(other), OS_TYPE_UNKNOWN) << other;
  // The numbers just outside both ends of the name table.
  EXPECT_EQ(OsTypeName(-1), "");
  EXPECT_EQ(OsTypeName(6), "");
}

}  // namespace
