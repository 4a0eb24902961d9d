#include <cctype>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "installer/pending_restart.h"
#include "platform/paths.h"
#include "testing/temp_machine.h"

namespace fs = std::filesystem;

namespace {

// The spellings a pending operation may give a path inside the install folder or beside it,
// with the install folder under a root of its own (C: of the image, a scratch folder on Windows)
// and its files in place, so that the system can give their short names.
TEST(PendingPath, InsideTheInstallFolderWhateverTheSpelling) {
  testing_support::TempMachine machine;
#ifdef _WIN32
  const std::string root = machine.dir();
#else
  const std::string root = "C:";
#endif
  const std::string vorantis = root + "\\Program Files\\Vorantis";
  const std::string install = vorantis + "\\Q7";
  for (const char* folder : {"\\Q7\\temp", "\\Q7Old", "\\Other"})
    fs::create_directories(machine.Host(vorantis + folder));
  testing_support::WriteTextFile(machine.Host(install + "\\a_old"), "old");
  std::string shortFile, shortFolder;
  ASSERT_TRUE(platform::GetShortPathName(install + "\\a_old", shortFile));
  ASSERT_TRUE(platform::GetShortPathName(install, shortFolder));
#ifdef _WIN32
  // The system gives short names here, so the rows below do test their expansion.
  EXPECT_NE(shortFile, install + "\\a_old");
#endif

  struct Case {
    std::string recorded;
    bool inside;
  };
  const Case cases[] = {
      {"\\??\\" + install + "\\a_old", true},
      {"!\\??\\" + install + "\\Q7Clean.exe", true},  // a replacing target
      {"\\GLOBAL??\\" + install + "\\a_old", true},
      {"\\DosDevices\\" + install + "\\a_old", true},
      {"\\\\?\\" + install + "\\a_old", true},
      {"\\\\.\\" + install + "\\a_old", true},
      {install + "\\a_old", true},
      {"\\??\\" + install, true},
      {"\\??\\" + install + "\\", true},
      {"\\??\\" + vorantis + "\\X\\..\\Q7\\a_old", true},
      {"\\??\\" + vorantis + "\\.\\Q7\\.\\temp\\x", true},
      {"\\??\\" + vorantis + "\\\\Q7\\\\\\a_old", true},
      {"\\??\\" + install + "\\new\\..\\..\\Q7\\missing\\x", true},
      {"\\??\\" + shortFile, true},
      {"\\??\\" + shortFolder + "\\missing.txt", true},
      // Outside: a sibling whose name only begins with the folder's, a way out through "..",
      // the folder above, another drive, no drive at all.
      {"\\??\\" + vorantis + "\\Q7Old\\a", false},
      {"\\??\\" + install + "\\..\\Other\\a", false},
      {"\\??\\" + install + "\\..\\Q7Old", false},
      {"\\??\\" + vorantis, false},
      {"\\??\\" + vorantis + "\\Q7.txt", false},
      {"\\??\\Q:\\Program Files\\Vorantis\\Q7\\a_old", false},
      {"\\??\\UNC\\server\\share\\Q7\\a_old", false},
      {"\\Device\\HarddiskVolume1\\Q7\\a_old", false},
      {"", false},
#ifndef _WIN32
      // The image has no short names: this names a folder that is not there.
      {"\\??\\C:\\PROGRA~1\\Vorantis\\Q7\\a_old", false},
#endif
  };
  // The install folder is given in its long and short forms, with and without a separator.
  for (const std::string& folder : {install, install + "\\", shortFolder}) {
    for (const Case& c : cases)
      EXPECT_EQ(IsPendingPathInside(c.recorded, folder), c.inside)
          << c.recorded << " in " << folder;
  }
  EXPECT_FALSE(IsPendingPathInside("\\??\\" + install + "\\a_old", ""));

  // Letter case counts for nothing, and the long form keeps what the disk spells.
  std::string upper = install;
  for (char& ch : upper) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
  EXPECT_TRUE(IsPendingPathInside("\\??\\" + upper + "\\A_OLD", install));
  EXPECT_EQ(WithLongNames(PendingPathAsFullPath("\\??\\" + shortFolder + "\\.\\missing\\x")),
            install + "\\missing\\x");
}

}  // namespace
