// Start-menu shortcuts.
#include "core/shortcut.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/errors.h"
#include "platform/shell.h"
#include "testing/temp_machine.h"

namespace fs = std::filesystem;

namespace {

class ShortcutTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directories(machine_.Host("C:\\Program Files\\Vorantis\\Q7"));
    testing_support::WriteTextFile(machine_.Host("C:\\Program Files\\Vorantis\\Q7\\GlavenUI.exe"),
                                   "ui");
  }
  testing_support::TempMachine machine_;
};

TEST_F(ShortcutTest, ShortcutNamesTheFullPathOfItsTarget) {
  const std::string link =
      "C:\\Documents and Settings\\All Users\\Start Menu\\Programs\\Glaven.lnk";
  fs::create_directories(fs::path(machine_.Host(link)).parent_path());
  ASSERT_EQ(CreateShortcut("C:/Program Files/Vorantis/Q7/../Q7/./GlavenUI.exe", "Glaven", link),
            platform::S_OK);
  std::string target, description;
  ASSERT_EQ(platform::ReadShellLink(link, target, description), platform::S_OK);
  EXPECT_EQ(target, "C:\\Program Files\\Vorantis\\Q7\\GlavenUI.exe");
  EXPECT_EQ(description, "Glaven");
}

TEST_F(ShortcutTest, ShortcutPathsAtTheLimit) {
  const std::string target = "C:\\Program Files\\Vorantis\\Q7\\GlavenUI.exe";
  const std::string folder = "C:\\" + std::string(200, 'f');
  fs::create_directories(machine_.Host(folder));
  // 259 characters is the longest path; one more is refused, not cut to another name.
  const std::string longest = folder + "\\" + std::string(259 - folder.size() - 5, 'n') + ".lnk";
  const std::string tooLong = folder + "\\" + std::string(260 - folder.size() - 5, 'n') + ".lnk";
  ASSERT_EQ(longest.size(), 259u);
  EXPECT_EQ(CreateShortcut(target, "at the limit", longest), platform::S_OK);
  EXPECT_EQ(CreateShortcut(target, "too long", tooLong),
            platform::HResultFromWin32(platform::ERROR_FILENAME_EXCED_RANGE));
  EXPECT_EQ(std::distance(fs::directory_iterator(machine_.Host(folder)), fs::directory_iterator()),
            1);

  const struct {
    std::string target;
    std::string link;
    platform::HRESULT result;
  } failures[] = {
      {"", "C:\\empty.lnk", platform::E_FAIL},
      {"C:\\" + std::string(257, 'x'), "C:\\long_target.lnk", platform::E_FAIL},
      {"\\\\server\\share\\GlavenUI.exe", "C:\\network.lnk", platform::E_FAIL},
      {target, "C:\\No Such Folder\\Glaven.lnk",
       platform::HResultFromWin32(platform::ERROR_PATH_NOT_FOUND)},
  };
  for (const auto& f : failures) {
    SCOPED_TRACE(f.link);
    EXPECT_EQ(CreateShortcut(f.target, "x", f.link), f.result);
    EXPECT_FALSE(fs::exists(machine_.Host(f.link)));
  }
}

}  // namespace
