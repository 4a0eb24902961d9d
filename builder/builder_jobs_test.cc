#include "builder/builder_jobs.h"

#include <filesystem>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "core/package.h"
#include "core/signature.h"
#include "events/event_list.h"
#include "platform/files.h"
#include "testing/temp_machine.h"

namespace fs = std::filesystem;
using testing_support::ReadTextFile;
using testing_support::TempMachine;
using testing_support::WriteTextFile;

namespace {

using Rows = std::vector<std::pair<int, std::string>>;

// Reduces the rows to kind and text, so that a whole list can be compared in one expectation,
// order included.
Rows RowsOf(const CEventList& list) {
  Rows rows;
  for (const EventRow& row : list.GetRows()) rows.emplace_back(row.nKind, row.strMessage);
  return rows;
}

// Plays the user. The defaults decline signing and accept the save dialog with output as the
// chosen path.
struct Answers : IBuilderQuestions {
  bool sign = false;
  bool cancelSave = false;
  std::string output;
  // Counts the save questions, which shows whether a failure came before or after that step.
  int saveAsked = 0;
  bool SignFilesBeforePackaging() override { return sign; }
  bool ChooseOutputPath(std::string& path) override {
    ++saveAsked;
    if (cancelSave) return false;
    path = output;
    return true;
  }
};

// sizeof includes the closing null, which is not written to the file, hence the "sizeof kProgram -
// 1" in the tests: 25 - 1 = 24 bytes.
const char kProgram[] = "MZ stand-in program part";

// A machine with a program part, two source files, and a configuration folder C:\cfg with a
// key pair and a builder script for those files.
class BuilderJobsTest : public ::testing::Test {

 public:
  void SetUp() override { Arrange(); }
  // Kept apart from SetUp so that the failure test can lay out the files again for each case. A
  // failed ASSERT in here leaves only this function, not a test that calls it directly.
  void Arrange() {
    for (const char* folder : {"C:\\cfg", "C:\\src", "C:\\out", "C:\\work"})
      fs::create_directories(machine_.Host(folder));
    WriteTextFile(Host("C:\\stub.exe"), kProgram);
    WriteTextFile(Host("C:\\src\\a.txt"), "alpha");
    WriteTextFile(Host("C:\\src\\b.txt"), "bravo!");
    std::vector<uint8_t> privateBlob, publicBlob;
    // A 512-bit key gives a signature of 512 / 8 = 64 bytes, a number the size check in
    // SignExeJobTest depends on.
    ASSERT_TRUE(GenerateKeyBlobs(512, privateBlob, publicBlob));
    ASSERT_TRUE(platform::WriteWholeFile("C:\\cfg\\private_key", privateBlob.data(),
                                         privateBlob.size()));
    ASSERT_TRUE(platform::WriteWholeFile("C:\\cfg\\public_key", publicBlob.data(),
                                         publicBlob.size()));
    // The first entry has blanks around its bars, the second a leading tab and trailing blanks;
    // the expected rows show both trimmed. The registry section must parse but adds nothing to the
    // package.
    WriteScript(
        "* builder script\r\n"
        "FILE_PACK_SECTION\r\n"
        "C:\\src\\a.txt | $(CSIDL_PROGRAM_FILES)\\Vorantis\\Q7 | a.txt | any |\r\n"
        "\tC:\\src\\b.txt|$(CSIDL_PROGRAM_FILES)\\Vorantis\\Q7\\temp|b.txt|wxp|  \r\n"
        "REGISTRY_SECTION\r\n"
        "CREATEKEY | HKLM | SOFTWARE\\Vorantis\\Q7 |\r\n");
    // Given without an extension, so the build has to write C:\out\setup.exe.
    answers_.output = "C:\\out\\setup";
    settings_.strConfigFolder = "C:\\cfg";
    settings_.strProgramPart = "C:\\stub.exe";
  }
  // Tests that move into C:\work would otherwise leave the process in a folder of the temporary
  // machine. TearDown runs before machine_ is destroyed.
  void TearDown() override { fs::current_path(previousDir_); }

  std::string Host(const std::string& path) const { return machine_.Host(path); }
  void WriteScript(const std::string& text) { WriteTextFile(Host("C:\\cfg\\Builder_glaven.txt"), text); }
  JobResult Build() { return RunBuildJob(settings_, answers_, list_); }

  TempMachine machine_;
  // Taken when the fixture is constructed, before a test body can change the current folder.
  fs::path previousDir_ = fs::current_path();
  CEventList list_;
  Answers answers_;
  BuildJobSettings settings_;
};

// Spells out the row that Describe() gives for an entry, with the target folder's $(...) variable
// left unexpanded.
std::string PackingRow(const char* source, const char* folder, const char* name, const char* os) {
  return std::string("packing file [") + source + "] , target path [" + folder +
         "], target name [" + name + "], os [" + os + "]";
}

// The full path through the job: two packed files plus setup.txt and rollback.txt make four
// records, in the order in which they were added.
TEST_F(BuilderJobsTest, BuildPacksEveryEntryAndBothScriptsAndSigns) {
  WriteTextFile(Host("C:\\cfg\\setup.txt"), "setup script");
  WriteTextFile(Host("C:\\cfg\\rollback.txt"), "rollback script");

  ASSERT_EQ(Build(), JobResult::Succeeded);

  Rows expected = {
      {EVENT_INFO, PackingRow("C:\\src\\a.txt", "$(CSIDL_PROGRAM_FILES)\\Vorantis\\Q7", "a.txt",
                              "OS_TYPE_PLATFORM_NT")},
      {EVENT_INFO, PackingRow("C:\\src\\b.txt", "$(CSIDL_PROGRAM_FILES)\\Vorantis\\Q7\\temp",
                              "b.txt", "OS_TYPE_WINXP")},
      {EVENT_INFO, "adding setup script to package"},
      {EVENT_INFO, "adding rollback script to package"},
      {EVENT_INFO, "packaging finished"},
  };
  // Comparing the whole list also rules out additional rows, such as one about a partial file.
  EXPECT_EQ(RowsOf(list_), expected);

  // Reading passes C:\cfg as the second argument and leaves the third empty, the reverse of how
  // the build opens its source.
  CSetupPackage result("C:\\out\\setup.exe", "C:\\cfg", "");
  EXPECT_TRUE(result.m_bPackagePresent);
  EXPECT_TRUE(result.m_bSignatureValid);
  EXPECT_TRUE(result.m_bScriptsAdded);
  EXPECT_EQ(result.m_nProgramLength, sizeof kProgram - 1);
  std::vector<PackageRecord> records = result.ReadRecordList();
  ASSERT_EQ(records.size(), 4u);
  EXPECT_EQ(records[0].targetPath, u"$(CSIDL_PROGRAM_FILES)\\Vorantis\\Q7\\a.txt");
  // "any" in the script is stored as code 3 and shown as OS_TYPE_PLATFORM_NT; "wxp" below is
  // stored as 1 and shown as OS_TYPE_WINXP.
  EXPECT_EQ(records[0].osCode, 3u);
  // The five bytes of "alpha".
  EXPECT_EQ(records[0].dataSize, 5u);
  EXPECT_EQ(records[1].targetPath, u"$(CSIDL_PROGRAM_FILES)\\Vorantis\\Q7\\temp\\b.txt");
  EXPECT_EQ(records[1].osCode, 1u);
  EXPECT_EQ(records[2].targetPath,
            u"$(CSIDL_APPDATA)\\VorantisInstaller\\Installer_54C18934-C553-4d7b-A630-D2CE60035D2B");
  EXPECT_EQ(records[3].targetPath,
            u"$(CSIDL_APPDATA)\\VorantisInstaller\\Rollback_54C18934-C553-4d7b-A630-D2CE60035D2B");
  // The program part must stand unchanged at the start of the installer.
  EXPECT_EQ(ReadTextFile(Host("C:\\out\\setup.exe")).substr(0, sizeof kProgram - 1), kProgram);
  EXPECT_FALSE(fs::exists(Host("C:\\out\\setup.exe.partial")));
}

// SetUp creates neither setup.txt nor rollback.txt, so with a bare section header nothing is left
// to pack, and the build still succeeds.
TEST_F(BuilderJobsTest, ScriptWithoutEntriesAndFolderWithoutScriptsGivesAnEmptySignedPackage) {
  WriteScript("FILE_PACK_SECTION\r\n");
  // This row must be gone afterwards, because Build clears the list first.
  AddEvent(list_, EVENT_INFO, "row of an earlier build");

  ASSERT_EQ(Build(), JobResult::Succeeded);

  EXPECT_EQ(RowsOf(list_), (Rows{{EVENT_INFO, "packaging finished"}}));
  CSetupPackage result("C:\\out\\setup.exe", "C:\\cfg", "");
  EXPECT_TRUE(result.m_bSignatureValid);
  EXPECT_FALSE(result.m_bScriptsAdded);
  EXPECT_TRUE(result.ReadRecordList().empty());
}

// Each failure gives its error row, followed by a row saying where when the row does not, and
// leaves the output only once it has been created.
TEST_F(BuilderJobsTest, EachFailureEndsTheBuildWithItsRowAndLeavesWhatItShould) {
  struct Case {
    const char* name;
    std::function<void(BuilderJobsTest&)> arrange;
    std::function<bool(const std::string&)> rowMatches;
    bool partialRemains;  // the partly written package, under its partial name
    std::vector<std::string> after = {};  // the error rows after it: where, and why
  };
  auto startsWith = [](std::string prefix) {
    return [prefix](const std::string& row) { return row.rfind(prefix, 0) == 0; };
  };
  auto equals = [](std::string text) {
    return [text](const std::string& row) { return row == text; };
  };
  auto contains = [](std::string part) {
    return [part](const std::string& row) { return row.find(part) != std::string::npos; };
  };
  const Case cases[] = {
      {"missing builder script", [](BuilderJobsTest& t) { fs::remove(t.Host("C:\\cfg\\Builder_glaven.txt")); },
       startsWith("can't open script file:"), false},
      {"bad line in a later section",
       [](BuilderJobsTest& t) {
         t.WriteScript("FILE_PACK_SECTION\r\nC:\\src\\a.txt|X|a.txt|any|\r\nREGISTRY_SECTION\r\nDELETEKEY|HKLM|X|\r\n");
       },
       equals("Bad operation string\n"), false, {"File \"C:\\cfg\\Builder_glaven.txt\", line 4"}},
      {"line starting with a bar",
       [](BuilderJobsTest& t) { t.WriteScript("FILE_PACK_SECTION\r\n|C:\\src\\a.txt|X|a.txt|any|\r\n"); },
       equals("Unexpected exception"), false,
       {"C:\\cfg\\Builder_glaven.txt, line 2: the line starts with a delimiter"}},
      {"missing program part", [](BuilderJobsTest& t) { t.settings_.strProgramPart = "C:\\missing.exe"; },
       [](const std::string& row) { return !row.empty(); }, false},
      {"missing source file", [](BuilderJobsTest& t) { fs::remove(t.Host("C:\\src\\b.txt")); },
       contains("b.txt"), true},
      {"empty source file", [](BuilderJobsTest& t) { WriteTextFile(t.Host("C:\\src\\a.txt"), ""); },
       contains("a.txt"), true},
      {"read-only earlier output",
       [](BuilderJobsTest& t) {
         fs::permissions(t.Host("C:\\out\\setup.exe"), fs::perms::owner_write | fs::perms::group_write |
                         fs::perms::others_write, fs::perm_options::remove);
       },
       contains("Access is denied. (while renaming C:\\out\\setup.exe.partial over it)"), true},
      {"missing private key", [](BuilderJobsTest& t) { fs::remove(t.Host("C:\\cfg\\private_key")); },
       equals("Error while signing the package"), true,
       {"Path \"C:\\out\\setup.exe.partial\"",
        "the signing key C:\\cfg\\private_key cannot be read: The system cannot find the file "
        "specified."}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempMachine fresh;  // each case on its own image
    Arrange();
    // A good installer of an earlier build, which a failed rebuild must leave as it was.
    const std::string previous = "previous installer \x01\x02";
    WriteTextFile(Host("C:\\out\\setup.exe"), previous);
    c.arrange(*this);

    EXPECT_EQ(Build(), JobResult::Failed);

    Rows rows = RowsOf(list_);
    const size_t errors = 1 + c.after.size();
    ASSERT_GE(rows.size(), errors);
    const auto& error = rows[rows.size() - errors];
    EXPECT_EQ(error.first, EVENT_ERROR);
    EXPECT_TRUE(c.rowMatches(error.second)) << error.second;
    for (size_t i = 0; i < c.after.size(); ++i)
      EXPECT_EQ(rows[rows.size() - c.after.size() + i], std::make_pair(int{EVENT_ERROR}, c.after[i]));
    for (size_t i = 0; i + errors < rows.size(); ++i) EXPECT_EQ(rows[i].first, EVENT_INFO);
    EXPECT_NE(rows.back().second, "packaging finished");
    EXPECT_EQ(ReadTextFile(Host("C:\\out\\setup.exe")), previous);
    EXPECT_EQ(fs::exists(Host("C:\\out\\setup.exe.partial")), c.partialRemains);
    if (c.partialRemains) {
      ASSERT_GT(rows.size(), errors);
      EXPECT_EQ(rows[rows.size() - 1 - errors].second,
                "the partly written file stays as [C:\\out\\setup.exe.partial]");
    }
    EXPECT_EQ(answers_.saveAsked, 1);
    answers_.saveAsked = 0;
  }
}

// Relative sources come from the current folder; a row says so when the Build was given
// another folder, and a source that is missing is named in full.
TEST_F(BuilderJobsTest, RelativeSourcesAreReadFromTheCurrentFolderAndTheRowsSaySo) {
  fs::create_directories(Host("C:\\work\\files"));
  WriteTextFile(Host("C:\\work\\files\\r.txt"), "relative");
  const std::string kRelative = "FILE_PACK_SECTION\r\nfiles\\r.txt|X|r.txt|any|\r\n";
  const std::string kAbsolute = "FILE_PACK_SECTION\r\nC:\\src\\a.txt|X|a.txt|any|\r\n";
  const std::string kWarning =
      "source files are read from the current folder C:\\work, not from the builder folder "
      "C:\\cfg";
  struct Case {
    const char* name;
    std::string script;
    const char* current;  // the current folder
    const char* configFolder;
    bool warned;
  };
  const Case cases[] = {
      {"relative source, another folder", kRelative, "C:\\work", "C:\\cfg", true},
      {"the same folder in other letters", kRelative, "C:\\cfg", "c:\\CFG\\", false},
      {"only absolute sources", kAbsolute, "C:\\work", "C:\\cfg", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (std::string(c.current) == "C:\\cfg") {
      fs::create_directories(Host("C:\\cfg\\files"));
      WriteTextFile(Host("C:\\cfg\\files\\r.txt"), "relative");
    }
    fs::current_path(Host(c.current));
    WriteScript(c.script);
    settings_.strConfigFolder = c.configFolder;
    ASSERT_EQ(Build(), JobResult::Succeeded) << RowsOf(list_).back().second;
    const Rows rows = RowsOf(list_);
    ASSERT_FALSE(rows.empty());
    if (c.warned) {
      EXPECT_EQ(rows.front(), std::make_pair(int{EVENT_WARNING}, kWarning));
      EXPECT_EQ(rows[1].second.rfind("packing file [files\\r.txt]", 0), 0u) << rows[1].second;
    } else {
      EXPECT_EQ(rows.front().first, EVENT_INFO) << rows.front().second;
    }
  }

  // Missing, it is named by the full path the Build tried.
  fs::current_path(Host("C:\\work"));
  settings_.strConfigFolder = "C:\\cfg";
  WriteScript("FILE_PACK_SECTION\r\nfiles\\missing.txt|X|m.txt|any|\r\n");
  ASSERT_EQ(Build(), JobResult::Failed);
  const Rows rows = RowsOf(list_);
  ASSERT_GE(rows.size(), 3u);
  EXPECT_EQ(rows.front().first, EVENT_WARNING);
  bool named = false;
  for (const auto& row : rows)
    named |= row.first == EVENT_ERROR &&
             row.second.find("C:\\work\\files\\missing.txt") != std::string::npos;
  EXPECT_TRUE(named) << rows.back().second;
}

// Cancelling the save dialog isolates the pre-step: the job returns Cancelled, yet the signed
// cleanup program remains and no installer is written.
TEST_F(BuilderJobsTest, SigningPreStepSignsTheCleanupProgramOfTheCurrentFolder) {
  WriteTextFile(Host("C:\\work\\q7cleanunsigned_glaven.exe"), "cleanup program");
  fs::current_path(Host("C:\\work"));
  answers_.sign = true;
  answers_.cancelSave = true;

  EXPECT_EQ(Build(), JobResult::Cancelled);

  // The current folder was set in host form, but the row names it in Windows form, as the job
  // reads it through the platform layer.
  EXPECT_EQ(RowsOf(list_),
            (Rows{{EVENT_INFO, "Succsessfully builed [C:\\work\\q7clean_glaven.exe]"}}));
  CSetupPackage cleanup("C:\\work\\q7clean_glaven.exe", "C:\\cfg", "");
  EXPECT_TRUE(cleanup.m_bSignatureValid);
  EXPECT_EQ(cleanup.m_nProgramLength, std::string("cleanup program").size());
  EXPECT_FALSE(fs::exists(Host("C:\\out\\setup.exe")));
}

// C:\work holds no unsigned cleanup program, so opening it fails. The single row shows that no
// partial file was left, and the count of 0 that the job stopped before asking for a path.
TEST_F(BuilderJobsTest, FailedPreStepEndsTheBuildBeforeTheSaveQuestion) {
  fs::current_path(Host("C:\\work"));
  answers_.sign = true;

  EXPECT_EQ(Build(), JobResult::Failed);

  Rows rows = RowsOf(list_);
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].first, EVENT_ERROR);
  EXPECT_EQ(answers_.saveAsked, 0);
  EXPECT_FALSE(fs::exists(Host("C:\\work\\q7clean_glaven.exe")));
}

// The unsigned program is present, so only the answer "no" can explain why no signed one appears.
TEST_F(BuilderJobsTest, AnsweringNoWritesNothingToTheCurrentFolder) {
  WriteTextFile(Host("C:\\work\\q7cleanunsigned_glaven.exe"), "cleanup program");
  fs::current_path(Host("C:\\work"));

  ASSERT_EQ(Build(), JobResult::Succeeded);

  EXPECT_FALSE(fs::exists(Host("C:\\work\\q7clean_glaven.exe")));
}

TEST(BuildOutputNameTest, AppendsExeUnlessTheNameEndsInExactlyDotExe) {
  // ".exe" alone is 4 bytes, below the minimum of 5, and gets a second extension; "a.exe" has
  // exactly 5 and is kept. The comparison is case-sensitive, so "SETUP.EXE" is extended too.
  const std::pair<const char*, const char*> cases[] = {
      {"setup", "setup.exe"},           {"SETUP.EXE", "SETUP.EXE.exe"},
      {"build.Exe", "build.Exe.exe"},   {"a.exe", "a.exe"},
      {".exe", ".exe.exe"},             {"C:\\out\\x.exe", "C:\\out\\x.exe"},
  };
  for (const auto& [chosen, expected] : cases) EXPECT_EQ(BuildOutputName(chosen), expected) << chosen;
}

TEST(SignedTempNameTest, InsertsSignedBeforeTheLastFourCharacters) {
  EXPECT_EQ(SignedTempName("C:\\x\\tool.exe"), "C:\\x\\toolSigned.exe");
  // The last four characters are a dot, a two-byte letter, x and e, together five bytes. Counting
  // four bytes instead would put "Signed" after the dot.
  EXPECT_EQ(SignedTempName("C:\\x\\t\xC3\xA4.\xC3\xA9xe"), "C:\\x\\t\xC3\xA4Signed.\xC3\xA9xe");
}

// Reuses the key files and the Build() helper of the other fixture, since one test signs an
// installer that it has just built.
class SignExeJobTest : public BuilderJobsTest {
 protected:
  uint64_t SizeOf(const char* path) { return fs::file_size(Host(path)); }
};

// The second run must drop the first run's trailer: only the program part is carried over, so the
// size stays at 12 + 14 + 24 + 64 + 4 = 118 bytes.
TEST_F(SignExeJobTest, SigningTwiceLeavesExactlyOneTrailerAndAnEmptyPackage) {
  WriteTextFile(Host("C:\\src\\tool.exe"), "tool program");
  AddEvent(list_, EVENT_INFO, "kept");

  ASSERT_EQ(RunSignExeJob("C:\\src\\tool.exe", "C:\\cfg", list_), JobResult::Succeeded);
  const uint64_t signedSize = SizeOf("C:\\src\\tool.exe");
  ASSERT_EQ(RunSignExeJob("C:\\src\\tool.exe", "C:\\cfg", list_), JobResult::Succeeded);

  // "kept" survives because Sign Exe adds to the list without clearing it.
  EXPECT_EQ(RowsOf(list_), (Rows{{EVENT_INFO, "kept"},
                                 {EVENT_INFO, "Succsessfully builed [C:\\src\\tool.exe]"},
                                 {EVENT_INFO, "Succsessfully builed [C:\\src\\tool.exe]"}}));
  // Program part, end record, trailer head, 64-byte signature, its length.
  EXPECT_EQ(signedSize, 12u + 14 + 24 + 64 + 4);
  EXPECT_EQ(SizeOf("C:\\src\\tool.exe"), signedSize);
  CSetupPackage result("C:\\src\\tool.exe", "C:\\cfg", "");
  EXPECT_TRUE(result.m_bSignatureValid);
  EXPECT_EQ(result.m_nProgramLength, 12u);
  EXPECT_TRUE(result.ReadRecordList().empty());
  EXPECT_FALSE(fs::exists(Host("C:\\src\\toolSigned.exe")));
}

// The installer starts with two file records; signing rewrites it from its program part alone, so
// the result is validly signed but empty.
TEST_F(SignExeJobTest, SigningAnInstallerDropsItsRecords) {
  ASSERT_EQ(Build(), JobResult::Succeeded);
  ASSERT_EQ(RunSignExeJob("C:\\out\\setup.exe", "C:\\cfg", list_), JobResult::Succeeded);
  CSetupPackage result("C:\\out\\setup.exe", "C:\\cfg", "");
  EXPECT_TRUE(result.m_bSignatureValid);
  EXPECT_EQ(result.m_nProgramLength, sizeof kProgram - 1);
  EXPECT_TRUE(result.ReadRecordList().empty());
}

// The signed copy is complete by the time the source is to be deleted. When the read-only
// attribute blocks that, the copy must go and the source stay.
TEST_F(SignExeJobTest, ReadOnlySourceFailsAtTheDeleteStepAndStaysAsItWas) {
  WriteTextFile(Host("C:\\src\\tool.exe"), "tool program");
  ASSERT_TRUE(platform::SetFileAttributes("C:\\src\\tool.exe", platform::FILE_ATTRIBUTE_READONLY));

  EXPECT_EQ(RunSignExeJob("C:\\src\\tool.exe", "C:\\cfg", list_), JobResult::Failed);

  EXPECT_EQ(RowsOf(list_), (Rows{{EVENT_ERROR, "exesign: cannot delete source file"},
                                 {EVENT_ERROR, "Path \"C:\\src\\tool.exe\""}}));
  EXPECT_EQ(ReadTextFile(Host("C:\\src\\tool.exe")), "tool program");
  EXPECT_FALSE(fs::exists(Host("C:\\src\\toolSigned.exe")));
}

TEST_F(SignExeJobTest, FailuresBeforeTheDeleteLeaveTheSourceAndNoTemporaryFile) {
  WriteTextFile(Host("C:\\src\\tool.exe"), "tool program");
  fs::remove(Host("C:\\cfg\\private_key"));
  EXPECT_EQ(RunSignExeJob("C:\\src\\tool.exe", "C:\\cfg", list_), JobResult::Failed);
  // The failed signature, where, and why: the key file is missing.
  EXPECT_EQ(RowsOf(list_),
            (Rows{{EVENT_ERROR, "Error while signing the package"},
                  {EVENT_ERROR, "Path \"C:\\src\\toolSigned.exe\""},
                  {EVENT_ERROR, "the signing key C:\\cfg\\private_key cannot be read: The system "
                                "cannot find the file specified."}}));
  EXPECT_EQ(ReadTextFile(Host("C:\\src\\tool.exe")), "tool program");
  EXPECT_FALSE(fs::exists(Host("C:\\src\\toolSigned.exe")));

  // An unreadable source: the job never wrote the temporary name, so a file there is not its own.
  WriteTextFile(Host("C:\\src\\goneSigned.exe"), "somebody else's file");
  EXPECT_EQ(RunSignExeJob("C:\\src\\gone.exe", "C:\\cfg", list_), JobResult::Failed);
  ASSERT_EQ(list_.GetRows().size(), 4u);
  EXPECT_EQ(list_.GetRows()[3].nKind, EVENT_ERROR);
  EXPECT_NE(list_.GetRows()[3].strMessage.find("gone.exe"), std::string::npos);
  EXPECT_EQ(ReadTextFile(Host("C:\\src\\goneSigned.exe")), "somebody else's file");
}

}  // namespace
