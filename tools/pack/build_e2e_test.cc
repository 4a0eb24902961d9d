// glaven-pack build and sign as processes, on the example configuration folder.
#include <filesystem>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "testing/shell_quote.h"
#include "testing/temp_machine.h"

namespace fs = std::filesystem;
using testing_support::Quote;
using testing_support::ReadTextFile;
using testing_support::RunCommand;
using testing_support::TempMachine;
using testing_support::WriteTextFile;

#ifdef GLAVEN_SANITIZED
constexpr bool kInstrumentedBuild = true;  // several times larger, whatever is stripped
#else
constexpr bool kInstrumentedBuild = false;
#endif

namespace {

// A newline at the end of the text adds no empty last element, so "a\nb\n" gives two lines and
// lines.back() is the last printed row. Empty text gives an empty vector.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// The example folder as the README assembles it: the shell extension from the fixtures and a
// key pair made now.
class BuildCommandTest : public ::testing::Test {
 protected:
  void SetUp() override {
    config_ = fs::path(machine_.dir()) / "glaven";
    out_ = fs::path(machine_.dir()) / "out";
    // The tests delete and overwrite files in config_, so they work on a copy inside the temporary
    // machine and leave the source tree as it was.
    fs::copy(fs::path(GLAVEN_SOURCE_DIR) / "examples" / "glaven", config_,
             fs::copy_options::recursive);
    fs::create_directories(out_);
    const fs::path extension = fs::path(GLAVEN_FIXTURE_DIR) / "com_server.dll";
    // No test here looks at the bytes of the extension, so plain text under the same name does
    // when the fixture is absent.
    if (fs::exists(extension))
      fs::copy_file(extension, config_ / "files" / "Q7MigrationExt.dll");
    else
      WriteTextFile((config_ / "files" / "Q7MigrationExt.dll").string(), "stand-in extension");
    // 512 bits is the smallest size keygen takes. Both key files land in config_, which is why the
    // tests pass that folder as --key-folder and as --public-key. A failure here ends SetUp with a
    // fatal failure, and the test body does not run.
    ASSERT_EQ(RunCommand("glaven-pack keygen " + Quote(config_) + " --bits 512"), 0);
  }

  // glaven-pack run from inside the configuration folder, as the example's paths expect.
  int PackInConfig(const std::string& arguments, std::string* output) {
    // The folder change happens in the command's own shell and leaves the test process where it
    // is. With "&&" a failed cd stops the command, and its status comes back instead of one from
    // glaven-pack.
    return RunCommand("cd " + Quote(config_) + " && " +
                          Quote(testing_support::ProgramPath("glaven-pack")) + " " + arguments,
                      output);
  }

  // SetUp derives config_ and out_ from machine_.dir(), so everything the tests write lies below
  // that folder.
  TempMachine machine_;
  fs::path config_;
  fs::path out_;
};

TEST_F(BuildCommandTest, BuildsTheExampleIntoASignedInstallerThatListsAndVerifies) {
  std::string output;
  // The name is given without its ending on purpose: the check for setup.exe further down relies
  // on the build appending ".exe".
  ASSERT_EQ(PackInConfig("build . --output " + Quote(out_ / "setup"), &output), 0)
      << output;

  // A row is an eight-character time, a space, the kind and the text. regex_match must cover the
  // whole line, so a line without time and kind fails.
  const std::regex row(R"(\d\d:\d\d:\d\d (INFO|WARNING|ERROR) .*)");
  int packing = 0;
  std::vector<std::string> lines = Lines(output);
  for (const std::string& line : lines) {
    EXPECT_TRUE(std::regex_match(line, row)) << line;
    EXPECT_EQ(line.find(" ERROR "), std::string::npos) << line;
    if (line.find(" INFO packing file [") != std::string::npos) ++packing;
  }
  // This is the number of packing rows the example configuration yields; it has to change together
  // with the example's list of files.
  EXPECT_EQ(packing, 13);
  // Guards the indexing below: with fewer than three lines, size() - 3 would wrap round to a huge
  // index.
  ASSERT_GE(lines.size(), 3u);
  // substr(9) drops the time and the space after it: "12:34:56 INFO packaging finished" becomes
  // "INFO packaging finished". The last three rows are compared by position, so their order is
  // part of the check.
  EXPECT_EQ(lines[lines.size() - 3].substr(9), "INFO adding setup script to package");
  EXPECT_EQ(lines[lines.size() - 2].substr(9), "INFO adding rollback script to package");
  EXPECT_EQ(lines.back().substr(9), "INFO packaging finished");

  // The program part is GlavenSetup from beside glaven-pack.
  const fs::path installer = out_ / "setup.exe";
  ASSERT_TRUE(fs::exists(installer));
  const std::string program = ReadTextFile(testing_support::ProgramPath("GlavenSetup"));
  // Only the first program.size() bytes are compared, because the package follows them. The
  // installer must start with the program byte for byte.
  EXPECT_EQ(ReadTextFile(installer.string()).compare(0, program.size(), program), 0);
  // ... stripped: its debug information lies beside it, named by its debug link.
  if (!kInstrumentedBuild) {
    // 2u << 20 is 2097152 bytes, or 2 MiB.
    EXPECT_LT(program.size(), 2u << 20);
  }
  // Section names stand as plain text in the program file, so a text search is enough to show that
  // the debug section is gone and that the link to the separate file is there.
  EXPECT_EQ(program.find(".debug_info"), std::string::npos);
  EXPECT_NE(program.find("GlavenSetup.debug"), std::string::npos);
  EXPECT_TRUE(fs::exists(testing_support::ProgramPath("GlavenSetup") + ".debug"));

  std::string listing;
  ASSERT_EQ(RunCommand("glaven-pack list " + Quote(installer), &listing), 0) << listing;
  // The listing must put the border between program and package exactly at the end of the program
  // file.
  EXPECT_NE(listing.find("program length: " + std::to_string(program.size())), std::string::npos);
  EXPECT_NE(listing.find("scripts flag: 1"), std::string::npos);
  // The listing shows target paths with their $(NAME) symbols unexpanded, as the records store
  // them.
  for (const char* target : {"$(CSIDL_PROGRAM_FILES)\\Vorantis\\Q7\\GlavenUI.exe",
                             "$(CSIDL_PROGRAM_FILES)\\Vorantis\\Q7\\glaven_tutorial\\GlavenTutorial.exe",
                             "$(CSIDL_PROGRAM_FILES)\\Vorantis\\Q7\\temp\\Builder_glaven.txt",
                             "$(CSIDL_APPDATA)\\VorantisInstaller\\Installer_54C18934-C553-4d7b-A630-D2CE60035D2B"})
    EXPECT_NE(listing.find(target), std::string::npos) << target;

  std::string verdict;
  EXPECT_EQ(RunCommand("glaven-pack verify " + Quote(installer) + " --public-key " + Quote(config_),
                       &verdict),
            0)
      << verdict;
  EXPECT_NE(verdict.find("signature: valid"), std::string::npos);
}

TEST_F(BuildCommandTest, AFailedRebuildEndsWithItsErrorRowAndLeavesThePreviousInstaller) {
  std::string output;
  ASSERT_EQ(PackInConfig("build . --output " + Quote(out_ / "setup.exe"), &output), 0) << output;
  // Taken before the second build, so that the comparison below covers each byte of the earlier
  // installer.
  const std::vector<uint8_t> previous = testing_support::ReadBytes((out_ / "setup.exe").string());
  // The script still lists this file, so the next build starts normally and fails when it comes to
  // pack it.
  fs::remove(config_ / "files" / "NETIP.INF");
  EXPECT_EQ(PackInConfig("build . --output " + Quote(out_ / "setup.exe"), &output), 1);
  std::vector<std::string> lines = Lines(output);
  ASSERT_FALSE(lines.empty());
  // The error row has to be the last one and has to name the file that could not be packed.
  EXPECT_TRUE(std::regex_match(lines.back(), std::regex(R"(\d\d:\d\d:\d\d ERROR .*NETIP\.INF.*)")))
      << lines.back();
  EXPECT_EQ(output.find("packaging finished"), std::string::npos);
  // The build writes to setup.exe.partial and renames it only when it is complete, so a failure
  // before that point cannot change setup.exe.
  EXPECT_EQ(testing_support::ReadBytes((out_ / "setup.exe").string()), previous);
  EXPECT_TRUE(fs::exists(out_ / "setup.exe.partial"));  // the partly written output stays

  // The arguments are refused before the folder is looked at, so this call need not run inside
  // config_. Exit code 2 marks bad usage, while the failed job above gave 1.
  EXPECT_EQ(RunCommand("glaven-pack build . ", &output), 2);  // no --output
}

TEST_F(BuildCommandTest, AMalformedScriptLineIsShownWithItsFileAndLine) {
  // Each rows pattern holds both error rows with their line ends, since a raw string keeps its
  // line breaks.
  struct Case {
    const char* line;       // put in as the script's third line
    const char* rows;       // the error rows, their time left out
  } cases[] = {
      {"|files/GlavenUI.exe|X|a|any|",
       R"(ERROR Unexpected exception
ERROR Z:\\.*\\Builder_glaven\.txt, line 3: the line starts with a delimiter
)"},
      {"DELETEKEY|HKLM|X|",
       R"(ERROR Bad operation string
ERROR File "Z:\\.*\\Builder_glaven\.txt", line 3
)"},
  };
  for (const Case& c : cases) {
    WriteTextFile((config_ / "Builder_glaven.txt").string(),
                  std::string("* broken\nREGISTRY_SECTION\n") + c.line + "\n");
    std::string output;
    EXPECT_EQ(PackInConfig("build . --output " + Quote(out_ / "setup.exe"), &output), 1);
    // The replacement removes the time from each row, not just the first.
    const std::string rows = std::regex_replace(output, std::regex(R"(\d\d:\d\d:\d\d )"), "");
    // The pattern must match the entire output, so an additional row, such as one for a packed
    // file, fails the test. A dot does not match a line break here, which keeps each ".*" within
    // its row.
    EXPECT_TRUE(std::regex_match(rows, std::regex(c.rows))) << output;
  }
}

TEST_F(BuildCommandTest, SignRewritesTheProgramInPlaceAndRefusesAReadOnlyOne) {
  const fs::path tool = out_ / "tool.exe";
  // Plain text will do as the program: sign does not test how the file starts, unlike build with
  // --stub.
  WriteTextFile(tool.string(), "a program to sign");
  std::string output;
  ASSERT_EQ(RunCommand("glaven-pack sign " + Quote(tool) + " --key-folder " + Quote(config_),
                       &output),
            0)
      << output;
  // The pattern spells the word as the job prints it. The path begins with Z: because sign turns
  // EXE into a full Windows-form path before the job sees it.
  EXPECT_TRUE(std::regex_match(Lines(output).back(),
                               std::regex(R"(\d\d:\d\d:\d\d INFO Succsessfully builed \[Z:\\.*\\tool\.exe\])")))
      << output;
  EXPECT_EQ(RunCommand("glaven-pack verify " + Quote(tool) + " --public-key " + Quote(config_)), 0);

  const fs::path locked = out_ / "locked.exe";
  WriteTextFile(locked.string(), "read-only program");
  // With all three write bits removed the file counts as read-only, and the job cannot replace it.
  fs::permissions(locked, fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                  fs::perm_options::remove);
  EXPECT_EQ(RunCommand("glaven-pack sign " + Quote(locked) + " --key-folder " + Quote(config_),
                       &output),
            1);
  EXPECT_NE(output.find(" ERROR exesign: cannot delete source file"), std::string::npos) << output;
  // A refused job leaves the program's content alone and no temporary file behind. The temporary
  // name puts "Signed" before the last four characters: locked.exe gives lockedSigned.exe.
  EXPECT_EQ(ReadTextFile(locked.string()), "read-only program");
  EXPECT_FALSE(fs::exists(out_ / "lockedSigned.exe"));

  // Without a key the job's row says that signing failed, and one more row says why.
  const fs::path nokeys = out_ / "nokeys";
  fs::create_directories(nokeys);
  EXPECT_EQ(RunCommand("glaven-pack sign " + Quote(tool) + " --key-folder " + Quote(nokeys), &output), 1);
  const std::vector<std::string> lines = Lines(output);
  ASSERT_GE(lines.size(), 2u) << output;
  // The line break in the searched text shows that the job's own row ends there, without a reason.
  // The reason comes in the last row, which ReportMissingKey adds.
  EXPECT_NE(output.find(" ERROR Error while signing the package\n"), std::string::npos) << output;
  EXPECT_TRUE(std::regex_match(lines.back(), std::regex(R"(.* ERROR the signing key .*\\nokeys\\private_key )"
                                                        R"(cannot be read: The system cannot find the file specified\.)")))
      << output;
}

TEST_F(BuildCommandTest, AStubThatIsNoProgramIsRefusedBeforeAnythingIsWritten) {
  const fs::path empty = out_ / "empty.exe", text = out_ / "text.exe";
  WriteTextFile(empty.string(), "");
  WriteTextFile(text.string(), "plain words");
  // The stubs fail for different reasons: no bytes at all, a start that is none of the accepted
  // ones, and a file that cannot be opened.
  for (const fs::path& stub : {empty, text, out_ / "missing.exe"}) {
    std::string output;
    EXPECT_EQ(PackInConfig("build . --output " + Quote(out_ / "setup.exe") + " --stub " + Quote(stub), &output), 1)
        << stub;
    EXPECT_NE(output.find("--stub " + stub.string() + ": "), std::string::npos) << output;
    // The stub is checked before the job begins, so not even a failed build's output may appear.
    EXPECT_FALSE(fs::exists(out_ / "setup.exe"));
  }
  const fs::path script = out_ / "script.exe";
  // A "#!" start is enough to count as a program, so this stub passes the same check and the build
  // finishes.
  WriteTextFile(script.string(), "#!/bin/sh\nexit 0\n");
  std::string output;
  EXPECT_EQ(PackInConfig("build . --output " + Quote(out_ / "setup.exe") + " --stub " + Quote(script), &output), 0)
      << output;
}

// The release order: build with the Windows program, then code-sign the finished installer with
// osslsigncode and a throwaway certificate. Signing the program first is refused.
TEST_F(BuildCommandTest, AnInstallerCodeSignedAfterBuildingListsAndVerifies) {
  // osslsigncode works on Windows program files, so the build takes a real one as its program part
  // here.
  const fs::path stub = fs::path(GLAVEN_FIXTURE_DIR) / "windows_program.exe";
  const fs::path cert = out_ / "cert.pem", key = out_ / "key.pem";
  std::string output;
  // The certificate is self-signed, which lets the verify call below name it as its own authority.
  // -nodes leaves the key without a passphrase, so nothing waits for input.
  ASSERT_EQ(RunCommand("openssl req -x509 -newkey rsa:2048 -nodes -days 1 -subj /CN=Glaven-test -keyout " +
                           Quote(key) + " -out " + Quote(cert),
                       &output),
            0)
      << output;
  // Input and output are separate files, so the unsigned installer stays available for the
  // comparison of the two listings. The text goes to the shared output variable, which the
  // assertions print.
  auto codeSign = [&](const fs::path& in, const fs::path& out) {
    return RunCommand("osslsigncode sign -certs " + Quote(cert) + " -key " + Quote(key) + " -in " +
                          Quote(in) + " -out " + Quote(out),
                      &output);
  };
  const fs::path built = out_ / "setup.exe", signedFile = out_ / "setup-signed.exe";
  ASSERT_EQ(PackInConfig("build . --output " + Quote(built) + " --stub " + Quote(stub), &output), 0) << output;
  ASSERT_EQ(codeSign(built, signedFile), 0) << output;
  EXPECT_EQ(RunCommand("osslsigncode verify -CAfile " + Quote(cert) + " " + Quote(signedFile), &output), 0)
      << output;

  std::string unsignedListing, signedListing;
  ASSERT_EQ(RunCommand("glaven-pack list " + Quote(built), &unsignedListing), 0) << unsignedListing;
  ASSERT_EQ(RunCommand("glaven-pack list " + Quote(signedFile), &signedListing), 0) << signedListing;
  // The same trailer and records; only the code signature row differs.
  const uint64_t tableOffset = (fs::file_size(built) + 7) / 8 * 8;
  const std::string row = "code signature: Authenticode certificate table, " +
                          std::to_string(fs::file_size(signedFile) - tableOffset) + " bytes at offset " +
                          std::to_string(tableOffset);
  std::string expected = unsignedListing;
  const std::string none = "code signature: none";
  ASSERT_NE(expected.find(none), std::string::npos) << expected;
  // Only this row is exchanged, so any other difference between the two listings fails the
  // comparison.
  expected.replace(expected.find(none), none.size(), row);
  EXPECT_EQ(signedListing, expected);

  // osslsigncode rewrote the header's checksum and entry; the package's signature still holds.
  EXPECT_EQ(RunCommand("glaven-pack verify " + Quote(signedFile) + " --public-key " + Quote(config_), &output), 0)
      << output;
  // The whole output is compared: verify may print these two lines and nothing else, and must say
  // that it did not check the code signature.
  EXPECT_EQ(Lines(output), (std::vector<std::string>{
                               row + " (not checked: verify checks the package's own signature only)",
                               "signature: valid"}));

  // A signed program as the program part: the signed stub, or the signed installer.
  const fs::path signedStub = out_ / "stub-signed.exe";
  ASSERT_EQ(codeSign(stub, signedStub), 0) << output;
  // Both files carry a certificate table, and the build has to refuse them with advice on the
  // right order and without creating the output.
  for (const fs::path& program : {signedStub, signedFile}) {
    EXPECT_EQ(PackInConfig("build . --output " + Quote(out_ / "again.exe") + " --stub " + Quote(program), &output), 1)
        << output;
    EXPECT_NE(output.find("code-sign the finished installer instead"), std::string::npos) << output;
    EXPECT_FALSE(fs::exists(out_ / "again.exe"));
  }
}

}  // namespace
