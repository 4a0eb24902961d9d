/*
 * Checks registry lines from parsing to the bytes stored in the registry. Most tests set up a
 * TempMachine, send lines through Parse or ParseAndExecute and read the result back through the
 * registry functions, so parser and writer are tested together. The OS alternatives are checked on
 * the parsed entry as well, and the binary data rules directly on ParseBinaryData. The machine has
 * to be set up before a line is parsed, since parsing consults the OS version and expands path
 * symbols.
 */
#include "core/registry_entry.h"

#include <fmt/format.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "core/install_exception.h"
#include "core/script_line.h"
#include "core/script_parser_exception.h"
#include "platform/registry.h"
#include "platform/text.h"
#include "testing/registry_value.h"
#include "testing/temp_machine.h"

namespace {

using ::testing::ElementsAreArray;
using testing_support::TempMachine;
using Bytes = std::vector<uint8_t>;

// The temporary ScriptLine may go away after the call because Field returns its strings by value
// and the entry keeps its own.
std::unique_ptr<RegistryEntry> Parse(const std::string& line) {
  return RegistryEntry::Parse(ScriptLine(line));
}

// Parses and executes one line; false when the line was dropped.
bool ParseAndExecute(const std::string& line) {
  auto entry = Parse(line);
  if (!entry) return false;
  entry->Execute();
  return true;
}

// The true argument adds the terminating zero, which belongs to the stored REG_SZ data.
Bytes Utf16z(const std::string& text) { return platform::ToUtf16LeBytes(text, true); }

// Compares raw bytes rather than converted values, so byte order and the string terminator are
// checked too.
TEST(RegistryEntryTest, ValuesLandWithTheirTypeAndBytes) {
  TempMachine machine;
  std::string list;
  Bytes bytes44;
  // The largest value is 43 * 5 = 215, or d7, so each one fits a byte. They are written without
  // leading zeros, and the comma after the last one is needed for it to be read.
  for (int i = 0; i < 44; ++i) {
    list += fmt::format("{:x},", i * 5);
    bytes44.push_back(static_cast<uint8_t>(i * 5));
  }
  // The rows cover type words in either case, numbers that wrap, single bytes with a prefix, a
  // long list, path symbols and non-ASCII text. The blank data field is trimmed to an empty string
  // and still stores the two bytes of the terminator. The name "*" is stored as an ordinary value
  // name.
  const struct {
    std::string line;
    platform::HKEY root;
    std::string name;
    platform::DWORD type;
    Bytes data;
  } cases[] = {
      {"SETVALUE | HKLM | SYSTEM\\X | DWORD | Start | 2 |", platform::HKEY_LOCAL_MACHINE, "Start",
       platform::REG_DWORD, {2, 0, 0, 0}},
      {"SETVALUE | HKLM | SYSTEM\\X | DWORD | Type | 272 |", platform::HKEY_LOCAL_MACHINE, "Type",
       platform::REG_DWORD, {0x10, 0x01, 0, 0}},
      {"SETVALUE | HKLM | SYSTEM\\X | dword | All | 4294967295 |", platform::HKEY_LOCAL_MACHINE, "All",
       platform::REG_DWORD, {0xFF, 0xFF, 0xFF, 0xFF}},
      {"SETVALUE | HKLM | SYSTEM\\X | DWORD | Minus | -1 |", platform::HKEY_LOCAL_MACHINE, "Minus",
       platform::REG_DWORD, {0xFF, 0xFF, 0xFF, 0xFF}},
      {"SETVALUE | HKLM | SYSTEM\\X | BINARY | DeviceAccess | 0xFF |", platform::HKEY_LOCAL_MACHINE,
       "DeviceAccess", platform::REG_BINARY, {0xFF}},
      {"SETVALUE | HKLM | SYSTEM\\X | BINARY | A | 0x17 |", platform::HKEY_LOCAL_MACHINE, "A",
       platform::REG_BINARY, {0x17}},
      {"SETVALUE | HKLM | SYSTEM\\X | BINARY | List | " + list + " |", platform::HKEY_LOCAL_MACHINE,
       "List", platform::REG_BINARY, bytes44},
      {"SETVALUE | HKLM | SYSTEM\\X | STRING | ImagePath | $(CSIDL_SYSTEM)\\x.exe |",
       platform::HKEY_LOCAL_MACHINE, "ImagePath", platform::REG_SZ,
       Utf16z("C:\\WINDOWS\\system32\\x.exe")},
      {"SETVALUE | HKLM | SYSTEM\\X | string | Lower | $(csidl_program_files)\\caf\xC3\xA9 |",
       platform::HKEY_LOCAL_MACHINE, "Lower", platform::REG_SZ, Utf16z("C:\\Program Files\\caf\xC3\xA9")},
      // A symbol that does not expand keeps what was expanded before it.
      {"SETVALUE | HKLM | SYSTEM\\X | STRING | Partial | $(CSIDL_SYSTEM)\\a$(CSIDL_WINDOWS)\\b |",
       platform::HKEY_LOCAL_MACHINE, "Partial", platform::REG_SZ, Utf16z("C:\\WINDOWS\\system32\\a")},
      {"SETVALUE | HKLM | SYSTEM\\X | STRING | Empty |   |", platform::HKEY_LOCAL_MACHINE, "Empty",
       platform::REG_SZ, {0, 0}},
      {"SETVALUE | HKCU | Software\\Vorantis | STRING | * | star |", platform::HKEY_CURRENT_USER, "*",
       platform::REG_SZ, Utf16z("star")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    ASSERT_TRUE(ParseAndExecute(c.line));
    // The row using HKCU writes to its own key, so the path to read follows from the root named in
    // the line.
    testing_support::StoredValue value = testing_support::ReadRegistryValue(c.root, c.line.find("HKCU") != std::string::npos ? "Software\\Vorantis"
                                                                                : "SYSTEM\\X",
                              c.name);
    // Stops here on a failed read, since type and data would mean nothing then.
    ASSERT_EQ(value.result, platform::ERROR_SUCCESS);
    EXPECT_EQ(value.type, c.type);
    EXPECT_THAT(value.data, ElementsAreArray(c.data));
  }
}

// QWORD is not refused by the parser: the entry keeps VALUE_NONE, so Execute opens the key and
// WriteValue does nothing.
TEST(RegistryEntryTest, UnknownTypeCreatesTheKeyWithoutAValue) {
  TempMachine machine;
  ASSERT_TRUE(ParseAndExecute("SETVALUE | HKLM | SYSTEM\\Y | QWORD | Q | 1 |"));
  EXPECT_EQ(testing_support::ReadRegistryValue(platform::HKEY_LOCAL_MACHINE, "SYSTEM\\Y", "Q").result, platform::ERROR_FILE_NOT_FOUND);
}

// The flag needs a count of exactly 4 and the word in any case. "Other" has the count but not the
// word, and the row with "extra" has the word but a count of 5; both parse without error and leave
// the flag off.
TEST(RegistryEntryTest, CreateKeyAsksForWriteAccessOnlyWithSetKeyAttributes) {
  TempMachine machine;
  const struct {
    const char* line;
    bool attributes;
  } cases[] = {
      {"CREATEKEY | HKLM | SYSTEM\\VEConfig\\Levels\\0 | SetKeyAttributes |", true},
      {"CREATEKEY | HKLM | SYSTEM\\VEConfig\\Levels\\1 | setkeyattributes |", true},
      {"CREATEKEY | HKLM | SYSTEM\\X |", false},
      {"CREATEKEY | HKCU | Software\\X | Other |", false},
      {"CREATEKEY | HKLM | SYSTEM\\Z | SetKeyAttributes | extra |", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    auto entry = Parse(c.line);
    ASSERT_TRUE(entry);
    EXPECT_EQ(entry->GetSetKeyAttributes(), c.attributes);
    entry->Execute();
    platform::RegKey key;
    // Opening the key again for reading shows that Execute created it, with or without the flag.
    EXPECT_EQ(platform::RegOpenKeyEx(entry->GetRoot(), entry->GetKeyPath(), platform::KEY_READ, key.Receive()),
              platform::ERROR_SUCCESS);
  }
}

// Runs the same few lines under several OS versions to show which data is kept, replaced or
// dropped.
TEST(RegistryEntryTest, OsAlternativesFollowTheMachineVersion) {
  const std::string w2kOnly = "SETVALUE | HKLM | SYSTEM\\X | DWORD | NonPagedPoolSize | 4294967295 | OS_TYPE_W2K |";
  const std::string xpOrFilter =
      "SETVALUE | HKLM | SYSTEM\\X | STRING | Group | FSFilter Infrastructure | os_type_winxp | filter |";
  const std::string unknownName = "SETVALUE | HKLM | SYSTEM\\X | STRING | U | named | OS_TYPE_VISTA | other |";
  const std::string unknownOnly = "SETVALUE | HKLM | SYSTEM\\X | STRING | U | named | OS_TYPE_VISTA |";
  // Marks rows for which Parse must return null; no line uses this text as data.
  const std::string dropped = "(dropped)";
  // The line naming XP keeps its first text on 5.1 only. On 5.0, 5.2, win9x and a machine without
  // version information it falls back to "filter", while a line without alternative data is
  // dropped when its name does not match.
  const struct {
    const char* os;
    std::string line;
    std::string data;  // the entry's data, or dropped
  } cases[] = {
      {"5.0", w2kOnly, "4294967295"},
      {"5.1", w2kOnly, dropped},
      {"5.1", xpOrFilter, "FSFilter Infrastructure"},
      {"5.0", xpOrFilter, "filter"},
      {"5.2", xpOrFilter, "filter"},
      {"win9x", xpOrFilter, "filter"},
      {"5.1", unknownName, "other"},
      {"5.1", unknownOnly, dropped},
      // Without version information an unknown name still names no system.
      {"unavailable", unknownName, "other"},
      {"unavailable", unknownOnly, dropped},
      {"unavailable", xpOrFilter, "filter"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.os) + ": " + c.line);
    // Set up before Parse, which asks for the OS version while it reads the line.
    TempMachine machine(c.os);
    auto entry = Parse(c.line);
    if (c.data == dropped) {
      EXPECT_FALSE(entry);
      continue;
    }
    ASSERT_TRUE(entry);
    // The number is turned back into decimal text, so that one column of the table serves both
    // value types.
    if (entry->GetValueType() == RegistryEntry::VALUE_DWORD) {
      EXPECT_EQ(std::to_string(entry->GetDwordData()), c.data);
    } else {
      EXPECT_EQ(entry->GetStringData(), c.data);
    }
  }
  // The choice is made once, at parse time: executing lands the chosen data.
  TempMachine machine("5.0");
  ASSERT_TRUE(ParseAndExecute(w2kOnly));
  EXPECT_THAT(testing_support::ReadRegistryValue(platform::HKEY_LOCAL_MACHINE, "SYSTEM\\X", "NonPagedPoolSize").data,
              ElementsAreArray(Bytes{0xFF, 0xFF, 0xFF, 0xFF}));
}

// Calls the parser directly, without a line around the data, so nothing trims the text beforehand.
TEST(RegistryEntryTest, BinaryDataRules) {
  // In "1ff," and "12345678," only the lowest 8 bits remain, FF and 78. "0x" alone is accepted as
  // 0, and upper-case digits are allowed even though an upper-case "X" is not.
  const struct {
    const char* data;
    Bytes bytes;
  } good[] = {
      {"0xFF", {0xFF}},
      {"0x17", {0x17}},
      {"0x", {0x00}},
      {"0,0,3,0,", {0, 0, 3, 0}},
      {"60,ea,0,0", {0x60, 0xEA, 0x00}},
      {"0,0x,1,", {0, 0, 1}},
      {"1ff,", {0xFF}},
      {"12345678,", {0x78}},
      {"A,b,0xC,", {0x0A, 0x0B, 0x0C}},
      {"1x2,", {0x01}},  // the "x" may stand second even without a leading 0
  };
  for (const auto& c : good) {
    SCOPED_TRACE(c.data);
    EXPECT_THAT(ParseBinaryData(c.data), ElementsAreArray(c.bytes));
  }
  // The rows break one rule each: "g" is no hex digit, "0X17" has an upper-case "X", "x1" has the
  // "x" in first place, and nine digits are too many with or without a comma. The blank in "0, 1,"
  // counts as a bad character because segments are not trimmed, and an empty text is an empty
  // segment.
  for (const char* data : {"0,g1,", "0X17", "123456789,", "123456789", "", "x1,", "0, 1,", "1,,2,"}) {
    SCOPED_TRACE(data);
    try {
      ParseBinaryData(data);
      // Reached only if no exception was thrown, which would otherwise let a wrongly accepted text
      // pass.
      ADD_FAILURE() << "accepted";
    } catch (const CScriptParserException& e) {
      EXPECT_EQ(e.GetText(), "Invalid binary value\n");
    }
  }
}

TEST(RegistryEntryTest, ExecuteFailuresCarryTheRegistryErrorCode) {
  TempMachine machine;
  // The value must be written before the key is made read-only: the key has to exist to be marked,
  // and the last check needs something that was there before.
  ASSERT_TRUE(ParseAndExecute("SETVALUE | HKLM | SYSTEM\\RO | DWORD | Before | 1 |"));
  ASSERT_EQ(platform::RegSetReadOnly(platform::HKEY_LOCAL_MACHINE, "SYSTEM\\RO", true),
            platform::ERROR_SUCCESS);
  // The SETVALUE rows fail when the key is opened, before a value is written, so their text is the
  // opening message with the key path joined on directly. The rows with "Sub" fail because a new
  // key cannot be made under the read-only one.
  const struct {
    const char* line;
    const char* text;
  } cases[] = {
      {"CREATEKEY | HKLM | SYSTEM\\RO | SetKeyAttributes |", "Creation Registry key"},
      {"CREATEKEY | HKLM | SYSTEM\\RO\\Sub |", "Creation Registry key"},
      {"SETVALUE | HKLM | SYSTEM\\RO | DWORD | Start | 2 |", "Opening Registry keySYSTEM\\RO"},
      {"SETVALUE | HKLM | SYSTEM\\RO\\Sub | STRING | S | x |", "Opening Registry keySYSTEM\\RO\\Sub"},
      {"SETVALUE | HKLM | SYSTEM\\RO | BINARY | B | 1, |", "Opening Registry keySYSTEM\\RO"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    // Clears the last error, so the access-denied code checked below can only come from the
    // registry call's own result.
    platform::SetLastError(platform::ERROR_SUCCESS);
    try {
      ParseAndExecute(c.line);
      ADD_FAILURE() << "no exception";
    } catch (const CInstallException& e) {
      EXPECT_EQ(e.GetText(), c.text);
      EXPECT_EQ(e.GetErrorCode(), platform::ERROR_ACCESS_DENIED);
    }
  }
  // What was written before stays.
  EXPECT_EQ(testing_support::ReadRegistryValue(platform::HKEY_LOCAL_MACHINE, "SYSTEM\\RO", "Before").result, platform::ERROR_SUCCESS);
}

TEST(RegistryEntryTest, LongStringIsWrittenWhole) {
  // Registry strings are not paths: a value past the path size must not be cut or lost.
  TempMachine machine;
  // The tail has 10001 characters; with the 19 of the expanded system folder the value is 10020
  // long, far past the usual path limit of 260.
  const std::string tail = "\\" + std::string(10000, 'a');
  auto entry = Parse("SETVALUE | HKLM | SYSTEM\\X | STRING | Long | $(CSIDL_SYSTEM)" + tail + " |");
  ASSERT_TRUE(entry);
  // Checked before writing as well, so a failure shows whether the text was cut in expansion or in
  // storing.
  EXPECT_EQ(entry->GetStringData(), "C:\\WINDOWS\\system32" + tail);
  entry->Execute();
  testing_support::StoredValue stored = testing_support::ReadRegistryValue(platform::HKEY_LOCAL_MACHINE, "SYSTEM\\X", "Long");
  EXPECT_EQ(stored.type, platform::REG_SZ);
  EXPECT_EQ(stored.data, Utf16z("C:\\WINDOWS\\system32" + tail));
}

}  // namespace
