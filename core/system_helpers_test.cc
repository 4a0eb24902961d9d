/*
 * Runs the helpers against a temporary machine image: paths in Windows form go to the helpers, and
 * Host gives the matching host path through which the tests prepare and inspect the result.
 */
#include "core/system_helpers.h"

#include <filesystem>

#include <gtest/gtest.h>

#include "platform/machine.h"
#include "platform/special_folders.h"
#include "testing/temp_machine.h"

namespace fs = std::filesystem;
using testing_support::TempMachine;
using testing_support::WriteTextFile;

TEST(CreateFolderTree, CreatesTheMissingFoldersLeftToRight) {
  TempMachine machine;
  // The first folder already stands, so the walk must get past it before it creates B and C.
  fs::create_directory(machine.Host("C:\\A"));
  EXPECT_TRUE(CreateFolderTree("C:\\A\\B\\C"));
  EXPECT_TRUE(fs::is_directory(machine.Host("C:\\A\\B\\C")));
  EXPECT_TRUE(CreateFolderTree("C:\\A\\B\\C"));
  // Only D is new; the lower-case part must lead to the existing folders and not create a second
  // tree.
  EXPECT_TRUE(CreateFolderTree("c:\\a\\b\\c\\D\\"));  // letter case and a trailing backslash
  EXPECT_TRUE(fs::is_directory(machine.Host("C:\\A\\B\\C\\D")));
  EXPECT_TRUE(CreateFolderTree("C:"));
}

TEST(CreateFolderTree, FailsWhereNoFolderCanStand) {
  TempMachine machine;
  WriteTextFile(machine.Host("C:\\file"), "x");
  // In turn: a file as parent, a file as the last part, a network share, a drive the image lacks,
  // and an empty path.
  for (const char* path : {"C:\\file\\sub", "C:\\file", "\\\\server\\share\\dir", "Q:\\dir", ""})
    EXPECT_FALSE(CreateFolderTree(path)) << path;
  EXPECT_FALSE(fs::exists(machine.Host("C:\\file") + "/sub"));
}

TEST(FileExists, TrueOnlyForFiles) {
  TempMachine machine;
  WriteTextFile(machine.Host("C:\\WINDOWS\\win.ini"), "");
  // Found although the file was written in lower case.
  EXPECT_TRUE(FileExists("C:\\WINDOWS\\WIN.INI"));
  EXPECT_FALSE(FileExists("C:\\WINDOWS"));
  EXPECT_FALSE(FileExists("C:\\WINDOWS\\missing.ini"));
  EXPECT_FALSE(FileExists("Q:\\x"));
}

TEST(SystemHelpers, SpecialFoldersAndAdministratorFollowTheImage) {
  TempMachine machine;
  EXPECT_EQ(GetSpecialFolderPath(platform::CSIDL_PROGRAM_FILES), "C:\\Program Files");
  // An unknown folder number gives an empty string, not an error.
  EXPECT_EQ(GetSpecialFolderPath(99), "");
  EXPECT_TRUE(IsUserAdmin());

  std::string error;
  // The defaults are checked above before these settings change them.
  ASSERT_TRUE(platform::SetMachineSetting("folder CSIDL_APPDATA", "none", error));
  ASSERT_TRUE(platform::SetMachineSetting("admin", "no", error));
  EXPECT_EQ(GetSpecialFolderPath(platform::CSIDL_APPDATA), "");
  // "none" must mean no folder, not a folder of that name.
  EXPECT_FALSE(fs::exists(machine.Host("C:\\none")));
  EXPECT_FALSE(IsUserAdmin());
}
