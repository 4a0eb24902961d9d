// Shortcuts are real .lnk files: what SaveShellLink writes, ReadShellLink and lnkinfo read back.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/errors.h"
#include "platform/shell.h"
#include "testing/temp_machine.h"

namespace fs = std::filesystem;

namespace {

using platform::HResultFromWin32;

// Each test gets a fresh fixture, and with it a machine image of its own, so links saved by one
// test are never seen by the other.
class ShellLinkTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Only Q7Admin.exe is created. The Grüße target does not exist on disk, so its case also
    // expects that a link can be saved to a missing file.
    fs::create_directories(machine_.Host("C:\\Program Files\\Vorantis\\Q7"));
    testing_support::WriteTextFile(machine_.Host("C:\\Program Files\\Vorantis\\Q7\\Q7Admin.exe"),
                                   "admin");
  }
  // What lnkinfo makes of the link at a Windows path.
  std::string LnkInfo(const std::string& link) {
    std::string output;
    // The single quotes keep host paths with spaces, such as those under Documents and Settings,
    // as one shell argument; a link path must not contain a single quote itself. A failed run is
    // reported with EXPECT because ASSERT cannot be used in a function that returns a value.
    EXPECT_EQ(testing_support::RunCommand("lnkinfo '" + machine_.Host(link) + "'", &output), 0)
        << output;
    return output;
  }
  testing_support::TempMachine machine_;
};

TEST_F(ShellLinkTest, WrittenLinksReadBackHereAndInLnkinfo) {
  const struct {
    std::string target;
    std::string description;
    // Empty means that the link must hold target unchanged.
    std::string storedTarget;
  } cases[] = {
      {"C:\\Program Files\\Vorantis\\Q7\\Q7Admin.exe", "Glaven administration", ""},
      // Outside 8 bits: the path needs its UTF-16 form in the link.
      {"C:\\Program Files\\Vorantis\\Q7\\Grüße €.exe", "Verknüpfung € 100%", ""},
      {"C:\\Program Files\\Vorantis\\Q7\\Q7Admin.exe", "", ""},
      // A host path is stored as the Windows path of the same file.
      {machine_.Host("C:\\Program Files\\Vorantis\\Q7\\Q7Admin.exe"), "from host",
       "C:\\Program Files\\Vorantis\\Q7\\Q7Admin.exe"},
  };
  const std::string link =
      "C:\\Documents and Settings\\All Users\\Start Menu\\Programs\\Glaven.lnk";
  const fs::path folder = fs::path(machine_.Host(link)).parent_path();
  fs::create_directories(folder);
  auto entries = [&folder] {
    return std::distance(fs::directory_iterator(folder), fs::directory_iterator());
  };
  // Counted before the first save, so whatever the folder already holds does not matter. The first
  // case adds the link and the other three overwrite it, hence exactly one more entry at the end.
  const auto entriesBefore = entries();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.target);
    ASSERT_EQ(platform::SaveShellLink(c.target, c.description, link), platform::S_OK);
    const std::string expected = c.storedTarget.empty() ? c.target : c.storedTarget;

    std::string target, description;
    ASSERT_EQ(platform::ReadShellLink(link, target, description), platform::S_OK);
    EXPECT_EQ(target, expected);
    EXPECT_EQ(description, c.description);

    const std::string info = LnkInfo(link);
    // The closing newline pins the end of the value, so a stored path with extra characters after
    // the expected one does not pass.
    EXPECT_NE(info.find("Local path\t\t\t: " + expected + "\n"), std::string::npos) << info;
    // An empty description must leave no description line at all, not a blank one.
    if (c.description.empty())
      EXPECT_EQ(info.find("Description"), std::string::npos) << info;
    else
      EXPECT_NE(info.find("Description\t\t\t: " + c.description + "\n"), std::string::npos) << info;
  }
  // Saving over the same link left nothing else behind in its folder.
  EXPECT_EQ(entries(), entriesBefore + 1);
}

TEST_F(ShellLinkTest, FailuresGiveWindowsResultsAndLeaveNoFile) {
  const std::string target = "C:\\Program Files\\Vorantis\\Q7\\Q7Admin.exe";
  EXPECT_EQ(platform::SaveShellLink(target, "x", "C:\\No Such Folder\\Glaven.lnk"),
            HResultFromWin32(platform::ERROR_PATH_NOT_FOUND));
  // A failed save must not create the missing parent folder on its way.
  EXPECT_FALSE(fs::exists(machine_.Host("C:\\No Such Folder")));
  // Only the sign is checked here and for the network target: a negative HRESULT is a failure,
  // whichever code it carries.
  EXPECT_LT(platform::SaveShellLink(target, "x", "Q:\\Glaven.lnk"), 0);
  EXPECT_LT(platform::SaveShellLink("\\\\server\\share\\x.exe", "x", "C:\\Glaven.lnk"), 0);
  EXPECT_FALSE(fs::exists(machine_.Host("C:\\Glaven.lnk")));

  ASSERT_EQ(platform::SaveShellLink(target, "Glaven administration", "C:\\good.lnk"),
            platform::S_OK);
  const std::string good = testing_support::ReadTextFile(machine_.Host("C:\\good.lnk"));
  // A link's fixed header takes 76 bytes, so a cut at 100 leaves it whole and breaks the data
  // after it.
  testing_support::WriteTextFile(machine_.Host("C:\\cut.lnk"), good.substr(0, 100));
  // The letter L is 0x4C, the first byte of a real link's header, so a check of that byte alone
  // would accept this file.
  testing_support::WriteTextFile(machine_.Host("C:\\text.lnk"), std::string(200, 'L'));
  const struct {
    const char* link;
    platform::HRESULT result;
  } reads[] = {
      {"C:\\missing.lnk", HResultFromWin32(platform::ERROR_FILE_NOT_FOUND)},
      {"C:\\cut.lnk", HResultFromWin32(platform::ERROR_INVALID_DATA)},
      {"C:\\text.lnk", HResultFromWin32(platform::ERROR_INVALID_DATA)},
  };
  for (const auto& r : reads) {
    // The marker text shows whether a failed read wrote to the caller's target.
    std::string readTarget = "unchanged", description = "unchanged";
    EXPECT_EQ(platform::ReadShellLink(r.link, readTarget, description), r.result) << r.link;
    EXPECT_EQ(readTarget, "unchanged");
  }
}

}  // namespace
