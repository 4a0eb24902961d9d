// Records whose target path has no drive: written as Windows writes them, relative to the
// installer's current folder with "\" as the separator, or refused with a row that names them.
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

class RelativeTargetTest : public ::testing::Test {
 public:
  // An installer of one file, packed for targetFolder\c.txt.
  std::string BuildInstaller(const std::string& targetFolder) {
    fs::remove_all(config_);
    fs::create_directories(config_);
    WriteTextFile(config_ + "/c.txt", "relative");
    WriteTextFile(config_ + "/Builder_glaven.txt",
                  "FILE_PACK_SECTION\nc.txt | " + targetFolder + " | c.txt | any |\n");
    EXPECT_EQ(MakeTestKeys(config_), 0);
    std::string out;
    EXPECT_EQ(BuildTestInstaller(config_, machine_.dir() + "/setup", &out), 0) << out;
    return machine_.dir() + "/setup.exe";
  }
  // Runs the installer silently from work/deep.
  std::string RunFromDeepFolder(const std::string& installer) {
    fs::create_directories(work_ + "/deep");
    std::string out;
    RunCommand("env -C " + Quote(work_ + "/deep") + " " + Quote(installer) + " -silent", &out);
    return ReadTextFile(machine_.Host("C:\\WINDOWS\\Temp\\ZentorInstallLog.txt"));
  }
  void ExpectNoBackslashInAnyName() {
    for (const std::string& top : {machine_.dir(), std::string(GLAVEN_BIN_DIR)})
      for (const auto& entry : fs::recursive_directory_iterator(top))
        EXPECT_EQ(entry.path().filename().string().find('\\'), std::string::npos) << entry.path();
  }

  // Must stay declared first: config_ and work_ are initialized from its dir().
  testing_support::TempMachine machine_;
  std::string config_ = machine_.dir() + "/config";
  std::string work_ = machine_.dir() + "/work";
};

TEST_F(RelativeTargetTest, ADriveLessTargetLandsInRealFoldersBelowTheCurrentFolder) {
  // From work/deep, "..\.." climbs to the machine's folder, "work\rel" descends again and "."
  // drops out, leaving work/rel/x.
  const std::string log = RunFromDeepFolder(BuildInstaller("..\\..\\work\\rel\\.\\x"));
  EXPECT_EQ(ReadTextFile(work_ + "/rel/x/c.txt"), "relative") << log;
  // The row keeps the path as packed, not the resolved one.
  EXPECT_NE(log.find("Extracted file \"..\\..\\work\\rel\\.\\x\\c.txt\""), std::string::npos) << log;
  ExpectNoBackslashInAnyName();
}

TEST_F(RelativeTargetTest, ANameWindowsRefusesIsRefusedWithARowThatNamesIt) {
  const std::string log = RunFromDeepFolder(BuildInstaller("..\\bad?name"));
  // The row names the folder without c.txt, because making the folder already fails.
  EXPECT_NE(log.find("Path \"..\\bad?name\""), std::string::npos) << log;
  EXPECT_NE(log.find("The filename, directory name, or volume label syntax is incorrect."),
            std::string::npos) << log;
  EXPECT_NE(log.find("Glaven SETUP FAILED"), std::string::npos) << log;
  EXPECT_FALSE(fs::exists(work_ + "/bad?name")) << log;
  ExpectNoBackslashInAnyName();
}

}  // namespace
