/*
 * Runs the folder creation against a temporary machine and looks at the host's file system for the
 * outcome.
 */
#include "core/folder_tree.h"

#include <filesystem>

#include <gtest/gtest.h>

#include "testing/temp_machine.h"

namespace fs = std::filesystem;
using testing_support::TempMachine;
using testing_support::WriteTextFile;

TEST(CreateFolderTree, CreatesTheMissingFoldersLeftToRight) {
  TempMachine machine;
  fs::create_directory(machine.Host("C:\\A"));
  EXPECT_TRUE(CreateFolderTree("C:\\A\\B\\C"));
  EXPECT_TRUE(fs::is_directory(machine.Host("C:\\A\\B\\C")));
  // Repeating the call succeeds, as the whole path is already a folder.
  EXPECT_TRUE(CreateFolderTree("C:\\A\\B\\C"));
  EXPECT_TRUE(CreateFolderTree("c:\\a\\b\\c\\D\\"));  // letter case and a trailing backslash
  EXPECT_TRUE(fs::is_directory(machine.Host("C:\\A\\B\\C\\D")));
  // A bare drive has no backslash to split at and already counts as a folder.
  EXPECT_TRUE(CreateFolderTree("C:"));
}

TEST(CreateFolderTree, FailsWhereNoFolderCanStand) {
  TempMachine machine;
  WriteTextFile(machine.Host("C:\\file"), "x");
  // A file in the way fails both as a parent and as the last part.
  for (const char* path : {"C:\\file\\sub", "C:\\file", "\\\\server\\share\\dir", "Q:\\dir", ""})
    EXPECT_FALSE(CreateFolderTree(path)) << path;
  EXPECT_FALSE(fs::exists(machine.Host("C:\\file") + "/sub"));
}
