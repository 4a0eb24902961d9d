// glaven-pack list, verify, keygen and extract, run as processes against a temporary image.
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/package.h"
#include "testing/shell_quote.h"
#include "testing/temp_machine.h"

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;
using testing_support::Quote;
using testing_support::RunCommand;

namespace {

using testing_support::ReadBytes;
using testing_support::WriteBytes;

// Gives each test its own machine image with a 3000-byte program in dir_. The tool runs as a
// separate process, while the packages it reads are written inside the test with CSetupPackage, so
// the tests also check that the two agree on the format.
class PackToolTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = machine_.dir() + "/work";
    fs::create_directories(dir_);
    Bytes program(3000);
    // The values wrap at 256 (i = 20 gives 260, stored as 4). The file starts with 0 and 13, not
    // with a Windows program header, which is why list reports no code signature for packages
    // built on it.
    for (size_t i = 0; i < program.size(); ++i) program[i] = static_cast<uint8_t>(i * 13);
    WriteBytes(Path("program.exe"), program);
  }

  std::string Path(const std::string& name) const { return dir_ + "/" + name; }

  // Returns the exit code. The tests search output for error messages too, so it has to hold
  // standard error as well as standard output. Callers wrap paths in Quote.
  int Pack(const std::string& arguments, std::string* output = nullptr) {
    std::string ignored;
    return RunCommand("glaven-pack " + arguments, output ? output : &ignored);
  }

  // keys/ from keygen, then setup.exe with three records and the setup script.
  void BuildInstaller() {
    // A failed ASSERT here leaves only this helper, not the test that called it. A 512-bit key
    // gives a signature of 512 / 8 = 64 bytes, the length the list test expects.
    ASSERT_EQ(Pack("keygen " + Quote(Path("keys")) + " --bits 512"), 0);
    CSetupPackage writer(Path("program.exe"), "", Path("keys"));
    writer.CopyProgramPart(Path("setup.exe"));
    const struct {
      const char* folder;
      const char* name;
      const char* content;
      uint32_t os;
    } records[] = {
        {"$(CSIDL_PROGRAM_FILES)\\Vorantis\\Q7", "GlavenUI.exe", "user interface", 3},
        {"$(CSIDL_SYSTEM)\\drivers", "only2000.sys", "for Windows 2000", 0},
        {"$(CSIDL_SYSTEM)\\drivers", "onlyxp.sys", "for Windows XP", 1},
    };
    // One source file is overwritten for each record, which works only because AddFileRecord has
    // taken the content by the time it returns. The list test expects the records in this order.
    for (const auto& r : records) {
      WriteBytes(Path("source"), Bytes(r.content, r.content + std::strlen(r.content)));
      writer.AddFileRecord(r.folder, r.name, Path("source"), r.os);
    }
    // The script becomes a fourth record, 3 bytes long, under a target path that the package code
    // chooses.
    WriteBytes(Path("setup.txt"), {'[', 'x', ']'});
    writer.AddSetupScript(Path("setup.txt"));
    writer.Finish();
  }

  testing_support::TempMachine machine_;
  std::string dir_;
};

// Checks the key files with openssl, a reader independent of this program, so the command has to
// be installed where the test runs.
TEST_F(PackToolTest, KeygenWritesKeyBlobsThatOpenSslLoads) {
  const std::string keys = Path("keys");
  std::string output;
  ASSERT_EQ(Pack("keygen " + Quote(keys) + " --bits 512", &output), 0) << output;
  // Compares all permission bits, so any right for group or others fails the test, not just a
  // missing owner right.
  EXPECT_EQ(fs::status(keys + "/private_key").permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write);
  // A public key blob is 20 bytes of headers and the modulus: 20 + 64 = 84 for 512 bits, and 20 +
  // 256 = 276 for the 2048 bits further down.
  EXPECT_EQ(fs::file_size(keys + "/public_key"), 84u);
  EXPECT_EQ(RunCommand("openssl rsa -inform MSBLOB -in " + Quote(keys + "/private_key") + " -check -noout", &output), 0)
      << output;
  EXPECT_NE(output.find("RSA key ok"), std::string::npos) << output;
  EXPECT_EQ(RunCommand("openssl rsa -pubin -inform MSBLOB -in " + Quote(keys + "/public_key") + " -noout -text",
                       &output), 0) << output;
  EXPECT_NE(output.find("512 bit"), std::string::npos) << output;

  // Existing keys are kept unless told; --force replaces them, owner-only again.
  const Bytes before = ReadBytes(keys + "/private_key");
  EXPECT_EQ(Pack("keygen " + Quote(keys) + " --bits 512", &output), 1) << output;
  EXPECT_EQ(ReadBytes(keys + "/private_key"), before);
  // Loosened on purpose: if --force only rewrote the content of the existing file, this extra
  // right would survive and the last check would fail.
  fs::permissions(keys + "/private_key", fs::perms::others_read, fs::perm_options::add);
  EXPECT_EQ(Pack("keygen " + Quote(keys) + " --force", &output), 0) << output;
  EXPECT_NE(ReadBytes(keys + "/private_key"), before);
  EXPECT_EQ(fs::file_size(keys + "/public_key"), 276u);  // the default 2048 bits
  EXPECT_EQ(fs::status(keys + "/private_key").permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write);
}

// Compares the whole output, so row order and tabs count too. The sizes are the lengths of the
// contents: "user interface" is 14 bytes, "for Windows 2000" is 16, "for Windows XP" is 14.
TEST_F(PackToolTest, ListPrintsTheTrailerAndEveryRecord) {
  BuildInstaller();
  std::string output;
  ASSERT_EQ(Pack("list " + Quote(Path("setup.exe")), &output), 0) << output;
  EXPECT_EQ(output,
            "program length: 3000\n"
            "scripts flag: 1\n"
            "second flag: 0\n"
            "signature length: 64\n"
            "code signature: none\n"
            "3\t14\t$(CSIDL_PROGRAM_FILES)\\Vorantis\\Q7\\GlavenUI.exe\n"
            "0\t16\t$(CSIDL_SYSTEM)\\drivers\\only2000.sys\n"
            "1\t14\t$(CSIDL_SYSTEM)\\drivers\\onlyxp.sys\n"
            "3\t3\t$(CSIDL_APPDATA)\\VorantisInstaller\\Installer_54C18934-C553-4d7b-A630-D2CE60035D2B\n");
}

TEST_F(PackToolTest, VerifyAndListExitCodes) {
  BuildInstaller();
  ASSERT_EQ(Pack("keygen " + Quote(Path("other")) + " --bits 512"), 0);
  const Bytes good = ReadBytes(Path("setup.exe"));
  // Works on a copy and flips a single bit, so each damaged case differs from the good file in one
  // byte and good itself stays intact for the next.
  auto changedAt = [&](size_t at) {
    Bytes b = good;
    b[at] ^= 0x01;
    return b;
  };
  // Where the data of the first record starts: after the 3000 program bytes, 14 bytes of record
  // fields and the path, whose 47 characters take two bytes each. That makes 3000 + 14 + 94 =
  // 3108.
  const size_t firstData = 3000 + 14 + 2 * std::string("$(CSIDL_PROGRAM_FILES)\\Vorantis\\Q7\\GlavenUI.exe").size();
  // The signature covers the program part only. Byte 100 lies inside it, so the change breaks the
  // signature; byte 3108 is record data, so verify still says valid. Byte 3008 belongs to the
  // fields of the first record, and damage there makes the list unreadable, so both commands exit
  // 2. A wrong or missing key matters to verify alone.
  const struct {
    const char* name;
    Bytes file;
    std::string keys;
    int verify, list;
    const char* says;
  } cases[] = {
      {"intact", good, "keys", 0, 0, "signature: valid"},
      {"program byte changed", changedAt(100), "keys", 1, 0, "signature: not valid"},
      {"record byte changed", changedAt(firstData), "keys", 0, 0, "signature: valid"},
      {"another key", good, "other", 1, 0, "signature: not valid"},
      {"no public key there", good, "nowhere", 2, 0, "public_key"},
      {"plain program", ReadBytes(Path("program.exe")), "keys", 2, 2, "carries no package"},
      {"record header damaged", changedAt(3000 + 8), "keys", 2, 2, "record 1 at offset 3000"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    WriteBytes(Path("case.exe"), c.file);
    std::string output;
    EXPECT_EQ(Pack("verify " + Quote(Path("case.exe")) + " --public-key " + Quote(Path(c.keys)), &output),
              c.verify) << output;
    // Looked up before list runs, because list puts its output in the same string.
    EXPECT_NE(output.find(c.says), std::string::npos) << output;
    EXPECT_EQ(Pack("list " + Quote(Path("case.exe")), &output), c.list) << output;
  }
  std::string output;
  // A missing file is reported through the exception's own text, not as a file that carries no
  // package.
  EXPECT_EQ(Pack("verify " + Quote(Path("missing.exe")) + " --public-key " + Quote(Path("keys")), &output), 2);
  EXPECT_NE(output.find("The system cannot find the file specified."), std::string::npos) << output;
  // A FIFO is refused at once (timeout ends a hang with 124).
  ASSERT_EQ(RunCommand("mkfifo " + Quote(Path("fifo.exe"))), 0);
  EXPECT_EQ(RunCommand("timeout 20 glaven-pack list " + Quote(Path("fifo.exe")), &output), 2) << output;
  EXPECT_NE(output.find("Access is denied."), std::string::npos) << output;
}

// Records with code 1 (Windows XP) or 3 (every system) are written, the one with code 0 is left
// out. A marker such as $(CSIDL_SYSTEM) turns into a plain folder of that name under DIR.
TEST_F(PackToolTest, ExtractWritesTheRecordsForTheImagesSystem) {
  BuildInstaller();
  const std::string out = Path("out");
  std::string output;
  ASSERT_EQ(Pack("extract " + Quote(Path("setup.exe")) + " " + Quote(out), &output), 0) << output;
  const std::string ui = out + "/CSIDL_PROGRAM_FILES/Vorantis/Q7/GlavenUI.exe";
  EXPECT_EQ(testing_support::ReadTextFile(ui), "user interface");
  // The extracted program has to be executable for its owner.
  EXPECT_NE(fs::status(ui).permissions() & fs::perms::owner_exec, fs::perms::none);
  EXPECT_EQ(testing_support::ReadTextFile(out + "/CSIDL_SYSTEM/drivers/onlyxp.sys"), "for Windows XP");
  EXPECT_FALSE(fs::exists(out + "/CSIDL_SYSTEM/drivers/only2000.sys"));  // the image is XP
  EXPECT_TRUE(fs::exists(out + "/CSIDL_APPDATA/VorantisInstaller/Installer_54C18934-C553-4d7b-A630-D2CE60035D2B"));

  // A target path that climbs out of the folder: nothing is written at all.
  {
    // Reuses the keys and setup.txt that BuildInstaller left in dir_. The block ends the writer's
    // life before the tool opens evil.exe.
    CSetupPackage writer(Path("program.exe"), "", Path("keys"));
    writer.CopyProgramPart(Path("evil.exe"));
    // The harmless record comes first on purpose. An extractor that checked each path just before
    // writing it would already have created fine.txt when it met the bad one, so all paths have to
    // be checked before the first write.
    writer.AddFileRecord("$(CSIDL_SYSTEM)", "fine.txt", Path("setup.txt"), 3);
    // The first ".." leads from CSIDL_SYSTEM back to DIR, the second one out of it.
    writer.AddFileRecord("$(CSIDL_SYSTEM)\\..\\..", "escape.txt", Path("setup.txt"), 3);
    writer.Finish();
  }
  EXPECT_EQ(Pack("extract " + Quote(Path("evil.exe")) + " " + Quote(Path("evil")), &output), 2) << output;
  EXPECT_NE(output.find("would leave"), std::string::npos) << output;
  EXPECT_FALSE(fs::exists(Path("evil")));
}

TEST_F(PackToolTest, HelpAndUsage) {
  // The empty string tests the tool's own --help, which main answers; the others reach the help of
  // each command.
  for (const char* command : {"", "list ", "verify ", "keygen ", "extract "}) {
    SCOPED_TRACE(command);
    std::string output;
    EXPECT_EQ(Pack(std::string(command) + "--help", &output), 0);
    EXPECT_NE(output.find("usage: glaven-pack"), std::string::npos) << output;
  }
  // The empty string runs the tool with no command at all. For list and verify the words are
  // refused before a file is opened, so a and b need not exist. The key sizes that keygen rejects
  // count as usage errors too, hence 2 and not 1.
  const char* bad[] = {"",
                       "frobnicate",
                       "list",
                       "list a b",
                       "verify",
                       "verify a --public-key",
                       "keygen",
                       "keygen k --bits 500",
                       "keygen k --bits 1001",
                       "keygen k --bits many",
                       "extract onlyone"};
  for (const char* arguments : bad) EXPECT_EQ(Pack(arguments), 2) << arguments;
}

}  // namespace
