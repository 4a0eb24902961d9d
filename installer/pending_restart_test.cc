/*
 * Checks the path comparison on fixed strings, then the reading of operations recorded through the
 * platform's own delayed moves. The second test works on a temporary machine and adds operations
 * step by step, so each expectation depends on the calls before it.
 */
#include "installer/pending_restart.h"

#include <gtest/gtest.h>

#include "platform/files.h"
#include "testing/temp_machine.h"

namespace {

const std::string kInstall = "C:\\Program Files\\Vorantis\\Q7";

TEST(PendingRestart, PathInsideTheInstallFolder) {
  struct Case {
    std::string recorded;
    bool inside;
  };
  const Case cases[] = {
      {"\\??\\C:\\Program Files\\Vorantis\\Q7\\GlavenUI.exe_old", true},
      {"!\\??\\C:\\Program Files\\Vorantis\\Q7\\Q7Clean.exe", true},  // a replacing target
      {"\\??\\c:\\program files\\VORANTIS\\q7\\temp\\x", true},
      {"\\??\\C:\\Program Files\\Vorantis\\Q7", true},
      {"\\??\\C:\\Program Files\\Vorantis\\Q7\\", true},
      {"C:\\Program Files\\Vorantis\\Q7\\a", true},
      {"\\\\?\\C:\\Program Files\\Vorantis\\Q7\\a", true},
      // A sibling whose name only begins with the folder's, and the folders above it.
      {"\\??\\C:\\Program Files\\Vorantis\\Q7Old\\a", false},
      {"\\??\\C:\\Program Files\\Vorantis", false},
      {"\\??\\C:\\glaven_pending.txt", false},
      {"\\??\\D:\\Program Files\\Vorantis\\Q7\\a", false},
      {"", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(IsPendingPathInside(c.recorded, kInstall), c.inside) << c.recorded;
    // The same folder with a trailing backslash must give the same answers.
    EXPECT_EQ(IsPendingPathInside(c.recorded, kInstall + "\\"), c.inside) << c.recorded;
  }
  EXPECT_FALSE(IsPendingPathInside("\\??\\C:\\x", ""));
}

// Deletions (an empty target between the pairs) and moves, as the platform records them.
TEST(PendingRestart, ReadsSourcesAndTargetsOfTheRecordedOperations) {
  testing_support::TempMachine machine;
  // Must come before the first delayed move, while nothing is recorded yet.
  EXPECT_TRUE(ReadPendingOperationPaths().empty());
  EXPECT_FALSE(IsRestartDueInside(kInstall));

  // A deletion adds a source and an empty target; only the source is listed, hence one path.
  ASSERT_TRUE(platform::MoveFileEx("C:\\outside.txt", "", platform::MOVEFILE_DELAY_UNTIL_REBOOT));
  EXPECT_EQ(ReadPendingOperationPaths().size(), 1u);
  EXPECT_FALSE(IsRestartDueInside(kInstall));

  ASSERT_TRUE(platform::MoveFileEx("C:\\new.tmp", kInstall + "\\Q7Clean.exe",
                                   platform::MOVEFILE_DELAY_UNTIL_REBOOT |
                                       platform::MOVEFILE_REPLACE_EXISTING));
  // Two deletions now surround the move, so the four expected paths appear only if reading
  // continues past the first empty target.
  ASSERT_TRUE(platform::MoveFileEx("C:\\last.txt", "", platform::MOVEFILE_DELAY_UNTIL_REBOOT));
  EXPECT_EQ(ReadPendingOperationPaths(),
            (std::vector<std::string>{"\\??\\C:\\outside.txt", "\\??\\C:\\new.tmp",
                                      "!\\??\\" + kInstall + "\\Q7Clean.exe",
                                      "\\??\\C:\\last.txt"}));
  // Only the target of the move lies in the folder; its source does not, so targets have to be
  // examined too.
  EXPECT_TRUE(IsRestartDueInside(kInstall));
  EXPECT_FALSE(IsRestartDueInside(""));
}

}  // namespace
