// Crafted names and arguments: a record whose name Windows refuses fails the run without
// writing it, trailing dots are dropped as Windows drops them, and no argument can add a line
// to the setup log or to standard error.
#include <cstdio>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "testing/shell_quote.h"
#include "testing/temp_machine.h"
#include "testing/test_installers.h"

namespace fs = std::filesystem;
using testing_support::BuildTestInstaller;
using testing_support::MakeTestKeys;
using testing_support::Quote;
using testing_support::ReadTextFile;
using testing_support::RunCommand;
using testing_support::WriteTextFile;

namespace {

// A shell word that gives the bytes as they are, whatever they hold.
std::string Bytes(const std::string& bytes) {
  std::string word = "\"$(printf '";
  for (unsigned char c : bytes) {
    char octal[8];
    std::snprintf(octal, sizeof octal, "\\%03o", c);
    word += octal;
  }
  return word + "')\"";
}

const char kInvalidName[] = "The filename, directory name, or volume label syntax is incorrect.";

class CraftedNamesTest : public ::testing::Test {
 public:
  // An installer of one file, packed for the install folder under the given name.
  std::string BuildInstaller(const std::string& name) {
    fs::remove_all(config_);
    fs::create_directories(config_);
    WriteTextFile(config_ + "/c.txt", "crafted");
    WriteTextFile(config_ + "/Builder_glaven.txt", "FILE_PACK_SECTION\nc.txt | "
                  "$(CSIDL_PROGRAM_FILES)\\Vorantis\\Q7 | " + name + " | any |\n");
    EXPECT_EQ(MakeTestKeys(config_), 0);
    std::string out;
    EXPECT_EQ(BuildTestInstaller(config_, machine_.dir() + "/setup", &out), 0) << out;
    return machine_.dir() + "/setup.exe";
  }
  std::string Log() const {
    return ReadTextFile(machine_.Host("C:\\WINDOWS\\Temp\\ZentorInstallLog.txt"));
  }

  testing_support::TempMachine machine_;
  std::string config_ = machine_.dir() + "/config";
  std::string q7_ = machine_.Host("C:\\Program Files") + "/Vorantis/Q7";
};

TEST_F(CraftedNamesTest, NamesWindowsRefusesFailTheRunAndAreNotWritten) {
  for (const std::string name : {"a?.txt", "a*.txt", "a:stream", "a<b", "a>b"}) {
    SCOPED_TRACE(name);
    fs::remove_all(machine_.Host("C:\\WINDOWS\\Temp\\ZentorInstallLog.txt"));
    std::string out;
    EXPECT_EQ(RunCommand(Quote(BuildInstaller(name)) + " -silent -norestart", &out), 4) << out;
    const std::string log = Log();
    EXPECT_EQ(log.find("Extracted file \"C:\\Program Files\\Vorantis\\Q7\\" + name), std::string::npos)
        << log;
    EXPECT_NE(log.find(kInvalidName), std::string::npos) << log;
    EXPECT_FALSE(fs::exists(q7_ + "/" + name));
  }
}

TEST_F(CraftedNamesTest, TrailingDotsAreDroppedAsWindowsDropsThem) {
  std::string out;
  RunCommand(Quote(BuildInstaller("a.txt..")) + " -silent -norestart", &out);
  EXPECT_EQ(ReadTextFile(q7_ + "/a.txt"), "crafted") << Log();
  EXPECT_FALSE(fs::exists(q7_ + "/a.txt..")) << Log();
}

TEST_F(CraftedNamesTest, NoArgumentAddsALineToTheLogOrToStandardError) {
  const std::string installer = BuildInstaller("c.txt");
  const std::string fake = "*** Glaven SETUP COMPLETED SUCCESSFULLY ***";
  // Overlong LF and CR, a C1 line break (NEL) and CSI, a plain line feed.
  const std::string arguments = "-silent -norestart " + Bytes("x\xc0\x8a" + fake) + " " +
                                Bytes("y\xe0\x80\x8d" + fake) + " " + Bytes("-z\n" + fake) + " " +
                                Bytes("-w\xc2\x85\xc2\x9b" + fake);
  std::string out;
  RunCommand(Quote(installer) + " " + arguments, &out);
  const std::string log = Log();
  size_t lines = 0;
  for (size_t at = 0; (at = log.find("\r\n", at)) != std::string::npos; at += 2) ++lines;
  EXPECT_EQ(log.find("\n" + fake), std::string::npos) << log;
  EXPECT_EQ(log.find('\n'), log.find("\r\n") + 1) << log;  // the first row is one line
  EXPECT_EQ(out.find("\n" + fake), std::string::npos) << out;
  EXPECT_NE(out.find("GlavenSetup: unknown option \"-z?" + fake + "\" ignored\n"),
            std::string::npos) << out;
  EXPECT_NE(out.find("GlavenSetup: unknown option \"-w??" + fake + "\" ignored\n"),
            std::string::npos) << out;
  EXPECT_NE(log.find("\"x??" + fake + "\" \"y???" + fake + "\""), std::string::npos) << log;
  EXPECT_GE(lines, 2u);
}

}  // namespace
