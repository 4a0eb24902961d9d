/*
 * Covers a file, a folder, a missing name and a drive that is not there.
 */
#include "core/file_exists.h"

#include <gtest/gtest.h>

#include "testing/temp_machine.h"

using testing_support::TempMachine;
using testing_support::WriteTextFile;

TEST(FileExists, TrueOnlyForFiles) {
  TempMachine machine;
  WriteTextFile(machine.Host("C:\\WINDOWS\\win.ini"), "");
  // Written as win.ini: the lookup ignores letter case, and an empty file still counts.
  EXPECT_TRUE(FileExists("C:\\WINDOWS\\WIN.INI"));
  EXPECT_FALSE(FileExists("C:\\WINDOWS"));
  EXPECT_FALSE(FileExists("C:\\WINDOWS\\missing.ini"));
  EXPECT_FALSE(FileExists("Q:\\x"));
}
