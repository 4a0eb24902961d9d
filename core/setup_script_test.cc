/*
 * Tests script loading from a file on disk through to the parsed entries, and for the registry
 * section on to the values written. Scripts are written as small files below a temporary machine's
 * folder and loaded from there. Tests of accepted input inspect entries by kind; tests of rejected
 * input compare the message or the reported place. Many tables use a new CSetupScript for each
 * case, because entries accumulate in a script from one load to the next.
 */
#include "core/setup_script.h"

#include <filesystem>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "core/file_pack_entry.h"
#include "core/other_entries.h"
#include "core/registry_entry.h"
#include "core/script_parser_exception.h"
#include "platform/registry.h"
#include "platform/text.h"
#include "testing/registry_value.h"
#include "testing/temp_machine.h"

namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using testing_support::TempMachine;

// Holds one script for the tests that look at entries after loading. Pointers returned by Entries
// belong to script_ and end with it or with its Clear.
class SetupScriptTest : public ::testing::Test {
 protected:
  // Writes the text as a script file and loads it into script_.
  void Load(const std::string& text) {
    std::string path = machine_.dir() + "/script.txt";
    testing_support::WriteTextFile(path, text);
    script_.Load(path);
  }

  // What loading the text ends with: "ok", the parser's message, or "invalid argument".
  std::string Outcome(const std::string& text) {
    // A script of its own keeps the outcome independent of script_ and of earlier cases.
    CSetupScript script;
    std::string path = machine_.dir() + "/outcome.txt";
    testing_support::WriteTextFile(path, text);
    try {
      script.Load(path);
      return "ok";
    } catch (const CScriptParserException& e) {
      // Returns the bare text, so the place added by TakeLine does not enter the comparison.
      return e.GetText();
    } catch (const CScriptFormatError&) {
      return "invalid argument";
    }
  }

  std::vector<ScriptEntry*> Entries(int kind) {
    std::vector<ScriptEntry*> entries{nullptr};  // must be emptied first
    script_.GetEntries(kind, entries);
    return entries;
  }

  TempMachine machine_;
  CSetupScript script_;
};

// Mixes CRLF and LF endings, comments, blank lines, keywords in other letter case and a last line
// without a line feed.
TEST_F(SetupScriptTest, BuilderScriptLoadsInScriptOrderByKind) {
  Load("* Glaven builder script\r\n"
       "\r\n"
       "FILE_PACK_SECTION\r\n"
       "  C:\\build\\GlavenUI.exe \t|\t$(CSIDL_PROGRAM_FILES)\\Vorantis\\Q7 | GlavenUI.exe | any |  \r\n"
       "*\tcomment inside a section\r\n"
       "\t\r\n"
       "C:\\build\\tarve2k.sys | $(CSIDL_SYSTEM)\\drivers | tarve.sys | w2k |\r\n"
       "registry_section\r\n"
       "CREATEKEY | HKLM | SYSTEM\\CurrentControlSet\\Services\\TarQ7 |\r\n"
       "SETVALUE | HKLM | SYSTEM\\CurrentControlSet\\Services\\TarQ7 | DWORD | Start | 2 |\r\n"
       "File_Pack_Section\n"
       "C:\\build\\tarvexp.sys|$(CSIDL_SYSTEM)\\drivers|tarve.sys|wxp|");

  std::vector<std::string> sources;
  for (ScriptEntry* entry : Entries(ENTRY_FILE_PACK))
    sources.push_back(static_cast<FilePackEntry*>(entry)->GetSourceFile());
  // The third source comes from the section opened a second time: entries of one kind form a
  // single list, whatever other sections lie between them.
  EXPECT_THAT(sources, ElementsAre("C:\\build\\GlavenUI.exe", "C:\\build\\tarve2k.sys",
                                   "C:\\build\\tarvexp.sys"));
  auto packs = Entries(ENTRY_FILE_PACK);
  auto* first = static_cast<FilePackEntry*>(packs[0]);
  EXPECT_EQ(first->GetTargetFolder(), "$(CSIDL_PROGRAM_FILES)\\Vorantis\\Q7");
  EXPECT_EQ(first->GetTargetName(), "GlavenUI.exe");
  // The line gives "any" as its system, and 3 is the code expected for that word.
  EXPECT_EQ(first->GetOsCode(), 3);

  auto registry = Entries(ENTRY_REGISTRY);
  ASSERT_EQ(registry.size(), 2u);
  EXPECT_EQ(static_cast<RegistryEntry*>(registry[0])->GetOperation(), RegistryEntry::OP_CREATEKEY);
  EXPECT_EQ(static_cast<RegistryEntry*>(registry[1])->GetValueName(), "Start");
  EXPECT_TRUE(Entries(ENTRY_FILE).empty());

  // Clear deletes the entries, so first, packs and registry must not be used after this.
  script_.Clear();
  EXPECT_TRUE(Entries(ENTRY_FILE_PACK).empty());
  EXPECT_TRUE(Entries(ENTRY_REGISTRY).empty());
}

// Type and bytes of a value, or ERROR_FILE_NOT_FOUND's type 0 and no bytes when it is missing.
std::pair<platform::DWORD, std::vector<uint8_t>> ReadValue(const std::string& key, const std::string& name) {
  const testing_support::StoredValue value =
      testing_support::ReadRegistryValue(platform::HKEY_LOCAL_MACHINE, key, name);
  // The empty result lets a missing value be compared with Value{} below.
  if (!value.found()) return {};
  return {value.type, value.data};
}

TEST_F(SetupScriptTest, RegistrySectionRunsInScriptOrderOnTheMachine) {
  const std::string key = "SYSTEM\\CurrentControlSet\\Services\\TarQ7";
  // Start is written twice, first 3 and then 2, so the final value shows which line ran last.
  Load("REGISTRY_SECTION\n"
       "CREATEKEY | HKLM | " + key + " |\n"
       "SETVALUE | HKLM | " + key + " | DWORD | Start | 3 |\n"
       "SETVALUE | HKLM | " + key + " | DWORD | Start | 2 |\n"
       "SETVALUE | HKLM | " + key + " | DWORD | NonPagedPoolSize | 4294967295 | OS_TYPE_W2K |\n"
       "SETVALUE | HKLM | " + key + " | STRING | Group | FSFilter Infrastructure | OS_TYPE_WINXP | filter |\n"
       "SETVALUE | HKLM | " + key + " | BINARY | DeviceAccess | 60,ea,0,0 |\n");
  auto entries = Entries(ENTRY_REGISTRY);
  // Six lines follow the keyword; without the dropped one, five entries remain.
  ASSERT_EQ(entries.size(), 5u);  // the Windows 2000 line is dropped on Windows XP
  for (ScriptEntry* entry : entries) entry->Execute();

  using Value = std::pair<platform::DWORD, std::vector<uint8_t>>;
  // Only running in script order leaves 2. The DWORD is compared as its four bytes, lowest first.
  EXPECT_EQ(ReadValue(key, "Start"), (Value{platform::REG_DWORD, {2, 0, 0, 0}}));
  // The dropped line has no entry to execute, so its value never reaches the registry.
  EXPECT_EQ(ReadValue(key, "NonPagedPoolSize"), Value{});
  EXPECT_EQ(ReadValue(key, "Group"),
            (Value{platform::REG_SZ, platform::ToUtf16LeBytes("FSFilter Infrastructure", true)}));
  // Items of a BINARY value are hexadecimal: 60 is stored as 0x60, not as decimal 60.
  EXPECT_EQ(ReadValue(key, "DeviceAccess"), (Value{platform::REG_BINARY, {0x60, 0xEA, 0x00}}));
}

TEST_F(SetupScriptTest, LoadsByWindowsPathAndMapsHighCharactersToTheSameCodes) {
  std::filesystem::create_directories(machine_.Host("C:\\Setup"));
  // Written through the host path but loaded below by the Windows path, so both must lead to the
  // same file. The bytes E9 and FF are put in raw, one byte for each character.
  testing_support::WriteTextFile(machine_.Host("C:\\Setup\\setup.txt"),
                                 "FILE_PACK_SECTION\ncaf\xE9.txt|C:\\\xFF|x|any|\n");
  script_.Load("C:\\Setup\\setup.txt");
  auto packs = Entries(ENTRY_FILE_PACK);
  ASSERT_EQ(packs.size(), 1u);
  // Byte E9 stands for U+00E9, which is C3 A9 in UTF-8; in the same way FF becomes C3 BF in the
  // folder.
  EXPECT_EQ(static_cast<FilePackEntry*>(packs[0])->GetSourceFile(), "caf\xC3\xA9.txt");
  EXPECT_EQ(static_cast<FilePackEntry*>(packs[0])->GetTargetFolder(), "C:\\\xC3\xBF");
}

// Texts are compared exactly, including the line feed that ends some messages and not others. The
// line "FILE_PACK_SECTION extra" appears twice: before any section it is a bad key, while inside
// the section it is parsed as an entry with too few fields.
TEST_F(SetupScriptTest, EveryFailedCheckHasItsOwnMessage) {
  const struct {
    const char* script;
    const char* message;
  } cases[] = {
      {"MKDIR|C:\\x|\n", "bad section key found"},
      {"* comment\n\nFILE_PACK_SECTION extra\n", "bad section key found"},
      {"FILE_PACK_SECTION\nFILE_PACK_SECTION extra\n", "Bad token count for file entry"},
      {"FILE_PACK_SECTION\na|b|c|\n", "Bad token count for file entry"},
      {"FILE_PACK_SECTION\na|b|c|d|e|\n", "Bad token count for file entry"},
      {"FILE_SECTION\nMKDIR|\n", "file step requires 2 - 4 tokens\n"},
      {"FILE_SECTION\nCOPY|a|b|c|\n", "file step requires 2 - 4 tokens\n"},
      {"FILE_SECTION\nCOPY|a|\n", "unsupported file operation"},
      {"FILE_SECTION\nMKDIR | C:\\x |\n", "unsupported file operation"},
      {"FILE_SECTION\nRENAME|a|b|\n", "unsupported file operation"},
      {"REGISTRY_SECTION\nCREATEKEY|HKLM\n", "At least 3 tokens required\n"},
      {"REGISTRY_SECTION\nDELETEKEY | HKLM | X |\n", "Bad operation string\n"},
      {"REGISTRY_SECTION\nCREATEKEY | HKCR | X |\n", "Unsupported reg key\n"},
      {"REGISTRY_SECTION\nSETVALUE | HKLM | SYSTEM\\X | DWORD | a |\n", "Bad token number for SETVALUE\n"},
      {"REGISTRY_SECTION\nSETVALUE | HKLM | SYSTEM\\X | BINARY | A | 0X17 |\n", "Invalid binary value\n"},
      {"SHORTCUTS_SECTION\na|b|\n", "shortcut step needs 3 tokens\n"},
      {"COMDLL_SECTION\nREGISTER|a.dll|b|\n", "comdll entry step needs 2 tokens\n"},
      {"COMDLL_SECTION\nLOAD|a.dll|\n", "bad action for com entry\n"},
      {"FIREWALL_SECTION\n1|10.0.0.1|\n", "firewall step needs 3 tokens\n"},
      {"FIREWALL_SECTION\n2|10.0.0.1|10.0.0.9|\n", "firewall environment value is invalid"},
      {"FIREWALL_SECTION\n1|10.0.0.1|10.0.0.256|\n", "address defined in firewall is invalid\n"},
      {"FIREWALL_SECTION\n0|10.0.0|10.0.0.9|\n", "address defined in firewall is invalid\n"},
      {"VPN_SECTION\nuser|secret|\n", "vpn step needs 3 tokens\n"},
      {"VPN_SECTION\nuser|secret|10.0.0.1|x|\n", "vpn step needs 3 tokens\n"},
      {"VPN_SECTION\nuser|secret|10.0.0.1.5|\n", "address defined in firewall is invalid\n"},
      {"MIGRATION_SECTION\na|b|\n", "migration step needs 1 tokens\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.script);
    EXPECT_EQ(Outcome(c.script), c.message);
  }
}

// The table shows that each section yields one entry for a valid line, including lower-case
// operation names and blanks after the last separator.
TEST_F(SetupScriptTest, AcceptsTheLinesEachSectionAllows) {
  const struct {
    const char* script;
    int kind;
  } cases[] = {
      {"file_pack_section\na|b|c|any|\n", ENTRY_FILE_PACK},
      {"FILE_SECTION\nMKDIR|C:\\x|\n", ENTRY_FILE},
      {"FILE_SECTION\nmkdir|C:\\x|  \n", ENTRY_FILE},
      {"FILE_SECTION\nCOPY|a|b|\n", ENTRY_FILE},
      {"FILE_SECTION\nDELETE|a|b|\n", ENTRY_FILE},
      {"SHORTCUTS_SECTION\nC:\\a.exe|C:\\a.lnk|A|\n", ENTRY_SHORTCUT},
      {"COMDLL_SECTION\nunregister | C:\\x.dll |\n", ENTRY_COMDLL},
      {"FIREWALL_SECTION\n1 | 10.0.0.1 | 10.0.0.9 |\n", ENTRY_FIREWALL},
      {"FIREWALL_SECTION\n0x|a.b.c.d|255.255.255.255|\n", ENTRY_FIREWALL},
      {"VPN_SECTION\nuser|secret|192.168.1.1|\n", ENTRY_VPN},
      {"MIGRATION_SECTION\nitem|\n", ENTRY_MIGRATION},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.script);
    // A new script for each case makes the expected count exactly one.
    CSetupScript script;
    std::string path = machine_.dir() + "/accepted.txt";
    testing_support::WriteTextFile(path, c.script);
    // An assertion here ends the whole test, so a rejected line also keeps the later cases from
    // running.
    ASSERT_NO_THROW(script.Load(path));
    std::vector<ScriptEntry*> entries;
    script.GetEntries(c.kind, entries);
    EXPECT_EQ(entries.size(), 1u);
  }
  CSetupScript script;
  std::string path = machine_.dir() + "/file.txt";
  testing_support::WriteTextFile(path, "FILE_SECTION\nCOPY|a | b |\nDELETE|c|d|\n");
  script.Load(path);
  std::vector<ScriptEntry*> files;
  script.GetEntries(ENTRY_FILE, files);
  ASSERT_EQ(files.size(), 2u);
  auto* copy = static_cast<FileEntry*>(files[0]);
  // The blanks around the separators in "COPY|a | b |" are not part of the fields.
  EXPECT_EQ(copy->m_strPath, "a");
  EXPECT_EQ(copy->m_strSecondPath, "b");
  EXPECT_EQ(static_cast<FileEntry*>(files[1])->m_strSecondPath, "");  // ignored for DELETE
}

TEST_F(SetupScriptTest, OneMigrationEntryHoldsEveryMigrationLine) {
  // The file section in between shows that coming back to the migration section adds to the
  // existing entry instead of starting another.
  Load("MIGRATION_SECTION\nfirst|\nFILE_SECTION\nMKDIR|x|\nMIGRATION_SECTION\n second |\nthird|\n");
  auto migrations = Entries(ENTRY_MIGRATION);
  ASSERT_EQ(migrations.size(), 1u);
  EXPECT_THAT(static_cast<MigrationEntry*>(migrations[0])->GetItems(),
              ElementsAre("first", "second", "third"));
}

TEST_F(SetupScriptTest, EntriesBeforeAFailingLineStay) {
  std::string path = machine_.dir() + "/partial.txt";
  testing_support::WriteTextFile(path, "FILE_PACK_SECTION\na|b|c|any|\nd|e|f|wxp|\nbroken|\ng|h|i|any|\n");
  EXPECT_THROW(script_.Load(path), CScriptParserException);
  EXPECT_EQ(Entries(ENTRY_FILE_PACK).size(), 2u);
}

TEST_F(SetupScriptTest, MissingFileSaysWhy) {
  CSetupScript script;
  try {
    script.Load(machine_.dir() + "/missing.txt");
    FAIL() << "no exception";
  } catch (const CScriptParserException& e) {
    // The exception keeps 127 units and the fixed parts of this text take 80, so dir() may have at
    // most 47 for the comparison to hold.
    EXPECT_EQ(e.GetText(), "can't open script file:The system cannot find the file specified. (" +
                               machine_.dir() + "/missing.txt)");
  }
}

TEST_F(SetupScriptTest, MalformedLinesAreInvalidArgumentsThatSayWhere) {
  // The bad line is the second one in each script, which is why one expected line number serves
  // them all.
  const char* scripts[] = {
      "FILE_PACK_SECTION\n|a|b|c|\n",
      "REGISTRY_SECTION\n  |CREATEKEY|HKLM|X|\n",
      "REGISTRY_SECTION\nCREATEKEY|HKLM|\n",  // no key path field
      "REGISTRY_SECTION\nSETVALUE|HKLM|X|BINARY|A|,1,|\n",
  };
  for (const char* text : scripts) {
    SCOPED_TRACE(text);
    CSetupScript script;
    std::string path = machine_.dir() + "/malformed.txt";
    testing_support::WriteTextFile(path, text);
    try {
      script.Load(path);
      // Records the failure without leaving the test, so the remaining scripts still run.
      ADD_FAILURE() << "no exception";
    } catch (const CScriptFormatError& e) {
      // For this type the place is part of the message itself, where TakeLine puts it before the
      // parser's own words.
      EXPECT_THAT(e.what(), HasSubstr(path + ", line 2"));
    }
  }
}

TEST_F(SetupScriptTest, ParserMessagesKeepTheirTextAndCarryTheFileAndLine) {
  std::string path = machine_.dir() + "/grammar.txt";
  testing_support::WriteTextFile(path, "* note\n\nREGISTRY_SECTION\nDELETEKEY|HKLM|X|\n");
  CSetupScript script;
  try {
    script.Load(path);
    ADD_FAILURE() << "no exception";
  } catch (const CScriptParserException& e) {
    // The text has no place in it; path and line are separate fields that DescribeWhere joins for
    // display.
    EXPECT_EQ(e.GetText(), "Bad operation string\n");
    EXPECT_EQ(e.GetPath(), path);
    EXPECT_EQ(e.GetLine(), 4u);
    EXPECT_EQ(e.DescribeWhere(), "File \"" + path + "\", line 4");
  }
  // The missing file's message names it already: nothing to add.
  try {
    script.Load(machine_.dir() + "/missing.txt");
    ADD_FAILURE() << "no exception";
  } catch (const CScriptParserException& e) {
    EXPECT_EQ(e.GetLine(), 0u);
    // Empty because the text contains the path. A path cut off by the length limit would no longer
    // be found there, and a row would be returned.
    EXPECT_EQ(e.DescribeWhere(), "");
  }
}

TEST_F(SetupScriptTest, LongLinesLoadWhole) {
  const std::string longName(10000, 'n');
  Load("FILE_PACK_SECTION\n" + longName + "|b|c|any|\n");
  auto packs = Entries(ENTRY_FILE_PACK);
  ASSERT_EQ(packs.size(), 1u);
  EXPECT_EQ(static_cast<FilePackEntry*>(packs[0])->GetSourceFile(), longName);
  // The long name without separators is a single field, so the count check rejects it.
  EXPECT_EQ(Outcome("FILE_PACK_SECTION\n" + longName + "\n"), "Bad token count for file entry");
  // Starts with a separator, so it is malformed rather than short of fields. It also has no line
  // feed and is taken as the last line.
  EXPECT_EQ(Outcome("FILE_PACK_SECTION\n" + std::string(10000, '|')), "invalid argument");
  // An empty file gives no line to parse, so the absence of a section is no error.
  EXPECT_EQ(Outcome(""), "ok");
}

}  // namespace
