/*
 * Checks how Windows paths and host paths turn into each other, against real folders on disk. The
 * tests build a temporary machine image, create names inside its drive_c, and compare results with
 * the exact host spelling expected there. Two helpers carry the TranslatePath cases: one expects
 * success and gives the host path, the other expects refusal and gives the last error. Some tests
 * change the process-wide current folder, so they save it first and put it back at the end.
 */
#include "platform/paths.h"

#include <filesystem>
#include <set>

#include <gtest/gtest.h>

#include "platform/files.h"
#include "platform/machine.h"
#include "testing/temp_machine.h"

namespace fs = std::filesystem;
using namespace platform;

namespace {

std::string Translate(const std::string& path) {
  std::string host;
  // A failed translation is reported but does not stop the test; the caller then compares whatever
  // was left in host, normally an empty string.
  EXPECT_TRUE(TranslatePath(path, host)) << path << ": error " << GetLastError();
  return host;
}

DWORD TranslateError(const std::string& path) {
  std::string host;
  // Clears the last error first, so that a code left by an earlier call cannot pass for the one
  // this refusal should set.
  SetLastError(0);
  EXPECT_FALSE(TranslatePath(path, host)) << path << " gave " << host;
  return GetLastError();
}

}  // namespace

// The image itself supplies WINDOWS, system32 and Temp, so the expected spellings of those come
// from disk and not from the path given. "." and ".." are resolved before any lookup:
// "windows\system32\..\.\temp\" shrinks to windows and temp, which then match WINDOWS and Temp.
TEST(TranslatePath, MapsDrivesAndMatchesLetterCasePerComponent) {
  testing_support::TempMachine machine;
  const std::string c = machine.root() + "/drive_c";
  fs::create_directories(c + "/Program Files/Vorantis/Q7");

  struct Case {
    const char* windows;
    std::string host;
  } cases[] = {
      {"C:\\Program Files\\Vorantis\\Q7", c + "/Program Files/Vorantis/Q7"},
      {"c:\\program files\\VORANTIS\\q7\\New.txt", c + "/Program Files/Vorantis/Q7/New.txt"},
      {"C:/WINDOWS/System32", c + "/WINDOWS/system32"},
      {"C:\\windows\\system32\\..\\.\\temp\\", c + "/WINDOWS/Temp"},
      {"C:\\..\\..\\WINDOWS", c + "/WINDOWS"},  // never above the drive's root
      {"C:", c},
      {"C:\\", c},
      // Missing components keep the spelling given, and so does everything after them.
      {"C:\\program files\\Missing\\windows", c + "/Program Files/Missing/windows"},
      {"Z:\\", "/"},
      {"z:\\tmp", "/tmp"},
      {"/tmp/host/path", "/tmp/host/path"},
      {"relative/host", "relative/host"},
  };
  for (const Case& k : cases) EXPECT_EQ(Translate(k.windows), k.host) << k.windows;
}

// Needs a host file system that tells letter case apart, since B and b must exist side by side.
// With both present the spelling given decides; "d" has no exact entry, so it falls back to D.
TEST(TranslatePath, PrefersTheExactNameAmongCaseVariants) {
  testing_support::TempMachine machine;
  const std::string c = machine.root() + "/drive_c";
  fs::create_directories(c + "/data/B");
  fs::create_directories(c + "/data/b");
  fs::create_directories(c + "/data/D");
  EXPECT_EQ(Translate("C:\\data\\b"), c + "/data/b");
  EXPECT_EQ(Translate("C:\\data\\B"), c + "/data/B");
  EXPECT_EQ(Translate("C:\\data\\d"), c + "/data/D");
}

// Paths that exist as spelled, and the longest part of a path that does, skip the matching:
// the answers must stay those of matching every component.
TEST(TranslatePath, ExistingPartsAndLaterChangesGiveTheMatchedAnswer) {
  testing_support::TempMachine machine;
  const std::string c = machine.root() + "/drive_c";
  fs::create_directories(c + "/Data/Sub");
  testing_support::WriteTextFile(c + "/Data/file.txt", "x");
  // The link's target does not exist. Lookup uses lstat, which sees the link itself, so the name
  // still counts as present.
  fs::create_symlink(c + "/nowhere", c + "/Data/dangling");

  struct Case {
    const char* windows;
    std::string host;
  } cases[] = {
      {"C:\\Data\\Sub", c + "/Data/Sub"},
      {"C:\\Data\\sub\\NEW.txt", c + "/Data/Sub/NEW.txt"},  // match after an exact prefix
      {"C:\\data\\Sub\\new.txt", c + "/Data/Sub/new.txt"},  // ... and before one
      {"C:\\Data\\FILE.TXT", c + "/Data/file.txt"},
      {"C:\\DATA\\file.txt\\inside", c + "/Data/file.txt/inside"},  // a file is no folder
      {"C:\\Data\\dangling", c + "/Data/dangling"},                 // a link is a name
      {"C:\\Data\\Gone\\sub\\x", c + "/Data/Gone/sub/x"},
  };
  for (const Case& k : cases) EXPECT_EQ(Translate(k.windows), k.host) << k.windows;

  // A name that appears or goes after one translation counts in the next one.
  EXPECT_EQ(Translate("C:\\Data\\Sub\\Report.TXT"), c + "/Data/Sub/Report.TXT");
  // The same path gave Report.TXT a moment ago because nothing matched; now the file on disk sets
  // the spelling.
  testing_support::WriteTextFile(c + "/Data/Sub/report.txt", "x");
  EXPECT_EQ(Translate("C:\\Data\\Sub\\Report.TXT"), c + "/Data/Sub/report.txt");
  // Data and data now both exist. The exact "data" wins although it is empty, so Sub and new.txt
  // keep the spelling given and the search does not turn back to Data/Sub.
  fs::create_directories(c + "/data");
  EXPECT_EQ(Translate("C:\\data\\Sub\\new.txt"), c + "/data/Sub/new.txt");
  // With the file gone, the answer must return to the caller's spelling; a remembered report.txt
  // would show up here.
  fs::remove(c + "/Data/Sub/report.txt");
  EXPECT_EQ(Translate("C:\\Data\\Sub\\Report.TXT"), c + "/Data/Sub/Report.TXT");

  // Listings kept between lookups follow renames, other processes and a folder put in the
  // place of another.
  testing_support::WriteTextFile(c + "/Data/Sub/a.txt", "x");
  // The old name must stop matching and the new one must start to, so both are asked for after a
  // single rename.
  fs::rename(c + "/Data/Sub/a.txt", c + "/Data/Sub/Moved.txt");
  EXPECT_EQ(Translate("C:\\Data\\Sub\\A.TXT"), c + "/Data/Sub/A.TXT");
  EXPECT_EQ(Translate("C:\\Data\\Sub\\moved.txt"), c + "/Data/Sub/Moved.txt");
  // A separate process creates this file, so no code in this process has a chance to note the
  // change.
  ASSERT_EQ(testing_support::RunCommand("touch '" + c + "/Data/Sub/Child.txt'"), 0);
  EXPECT_EQ(Translate("C:\\Data\\Sub\\child.TXT"), c + "/Data/Sub/Child.txt");
  // The path Data/Sub stays the same but now names a different folder. Moved.txt went away with
  // the old one, so moved.txt finds no match, while Fresh.txt is found in the new one.
  fs::rename(c + "/Data/Sub", c + "/Data/Old");
  fs::create_directories(c + "/Data/Sub");
  testing_support::WriteTextFile(c + "/Data/Sub/Fresh.txt", "x");
  EXPECT_EQ(Translate("C:\\Data\\Sub\\moved.txt"), c + "/Data/Sub/moved.txt");
  EXPECT_EQ(Translate("C:\\Data\\Sub\\fresh.txt"), c + "/Data/Sub/Fresh.txt");
}

// The checks run in a fixed order that decides which error comes out: empty path, network or
// device form, length, forbidden characters, then the drive letter.
TEST(TranslatePath, RefusesWhatTheImageCannotHold) {
  testing_support::TempMachine machine;
  EXPECT_EQ(TranslateError("D:\\x"), ERROR_PATH_NOT_FOUND);
  EXPECT_EQ(TranslateError(""), ERROR_PATH_NOT_FOUND);
  EXPECT_EQ(TranslateError("\\\\server\\share\\x"), ERROR_BAD_PATHNAME);
  EXPECT_EQ(TranslateError("\\\\?\\C:\\x"), ERROR_BAD_PATHNAME);
  EXPECT_EQ(TranslateError("\\\\.\\TARVEADM"), ERROR_BAD_PATHNAME);
  // The 3 characters of "C:\" plus 257 make 260, which reaches MAX_PATH. That limit includes the
  // terminating null, so 259 is the longest path accepted.
  EXPECT_EQ(TranslateError("C:\\" + std::string(257, 'a')), ERROR_FILENAME_EXCED_RANGE);
  Translate("C:\\" + std::string(256, 'a'));  // 259 characters still fit
  // The colon after the drive letter is allowed, but the one in "a:b" is not, as the scan starts
  // at the third character. "..\a?b" has no drive; it is first made a full path from the current
  // folder, and the "?" is refused after that.
  for (const char* name : {"C:\\a<b", "C:\\a>b", "C:\\a\"b", "C:\\a|b", "C:\\a?b", "C:\\a*b",
                           "C:\\a:b", "C:\\a\tb", "..\\a?b"})
    EXPECT_EQ(TranslateError(name), ERROR_INVALID_NAME) << name;
}

TEST(TranslatePath, TakesARelativePathWithBackslashesFromTheCurrentFolderAsWindowsDoes) {
  testing_support::TempMachine machine;
  const std::string c = machine.root() + "/drive_c";
  fs::create_directories(c + "/Work/Deep/Er");
  fs::create_directories(c + "/Other");
  fs::path saved = fs::current_path();
  // Changes the folder for the whole process. The checks below use EXPECT and not ASSERT, so a
  // failed one still lets the test reach the line that restores it.
  fs::current_path(c + "/Work/Deep/Er");
  // From C:\Work\Deep\Er the two ".." lead to C:\Work. The missing x and c.txt are then added as
  // spelled.
  EXPECT_EQ(Translate("..\\..\\x\\c.txt"), c + "/Work/x/c.txt");
  // Three ".." lead to the drive's root, where OTHER matches the folder Other, so letter case is
  // handled for relative paths too.
  EXPECT_EQ(Translate("..\\..\\..\\OTHER\\.\\c.txt"), c + "/Other/c.txt");
  EXPECT_EQ(Translate("..\\..\\..\\..\\..\\..\\..\\c.txt"), c + "/c.txt");  // never above the root
  EXPECT_EQ(Translate("sub\\c.txt"), c + "/Work/Deep/Er/sub/c.txt");
  // Host paths that a user types stay as they are.
  EXPECT_EQ(Translate("sub/c.txt"), "sub/c.txt");
  fs::current_path(saved);
}

// Comparison with drive_c is made on whole components of an absolute, normalized path, so a shared
// beginning of the name is not enough to count as inside.
TEST(HostToWindowsPath, GivesDriveCInsideTheImageAndZElsewhere) {
  testing_support::TempMachine machine;
  EXPECT_EQ(HostToWindowsPath(machine.root() + "/drive_c"), "C:\\");
  // The trailing slash is removed during normalizing, so the result has none.
  EXPECT_EQ(HostToWindowsPath(machine.root() + "/drive_c/WINDOWS/system32/"),
            "C:\\WINDOWS\\system32");
  std::string outside = machine.root() + "/drive_cx";  // a sibling, not inside drive_c
  std::string expected = "Z:" + outside;
  for (char& ch : expected)
    if (ch == '/') ch = '\\';
  EXPECT_EQ(HostToWindowsPath(outside), expected);
  EXPECT_EQ(HostToWindowsPath("/"), "Z:\\");
  // ".." is resolved in the text alone, without looking at the disk or following links.
  EXPECT_EQ(HostToWindowsPath("/usr/bin/../lib"), "Z:\\usr\\lib");
}

// A relative path takes its drive and folder from the current folder, a path starting with "\"
// takes the drive alone, and a host path starting with "/" is converted first. A trailing
// separator survives, as in "C:/a//b/", but "." and doubled separators go.
TEST(GetFullPathName, ResolvesAgainstDrivesAndTheCurrentFolder) {
  testing_support::TempMachine machine;
  fs::path saved = fs::current_path();
  // The current folder lies inside the image, so the relative cases resolve on C: and not on Z:.
  fs::current_path(machine.root() + "/drive_c/WINDOWS");
  struct Case {
    const char* in;
    const char* out;
  } cases[] = {
      {"C:\\a\\.\\b\\..\\c", "C:\\a\\c"},
      {"C:/a//b/", "C:\\a\\b\\"},
      {"C:", "C:\\"},
      {"system32\\x.dll", "C:\\WINDOWS\\system32\\x.dll"},
      {"..\\Program Files", "C:\\Program Files"},
      {"\\boot.ini", "C:\\boot.ini"},
      {"/usr/lib", "Z:\\usr\\lib"},
  };
  for (const Case& k : cases) {
    std::string full;
    EXPECT_TRUE(GetFullPathName(k.in, full)) << k.in;
    EXPECT_EQ(full, k.out) << k.in;
  }
  EXPECT_EQ(GetCurrentDirectory(), "C:\\WINDOWS");
  fs::current_path(saved);

  std::string full;
  EXPECT_FALSE(GetFullPathName("", full));
  EXPECT_FALSE(GetFullPathName("\\\\server\\share", full));
  EXPECT_FALSE(GetFullPathName("C:\\" + std::string(300, 'x'), full));
  // Belongs to the last of the three calls, whose path has 303 characters.
  EXPECT_EQ(GetLastError(), ERROR_FILENAME_EXCED_RANGE);
}

TEST(GetModuleFileName, NamesThisProgramInWindowsForm) {
  testing_support::TempMachine machine;
  std::string windows, host;
  ASSERT_TRUE(GetModuleFileName(windows));
  ASSERT_TRUE(GetModuleHostPath(host));
  // The test program lies outside the image's drive_c, so it is named through Z:.
  EXPECT_EQ(windows.rfind("Z:\\", 0), 0u) << windows;
  // Round trip: the Windows form must lead back to the same host file.
  EXPECT_EQ(Translate(windows), host);
}

TEST(GetTempFileName, CreatesUniqueEmptyFilesInTheUsersTemp) {
  testing_support::TempMachine machine;
  std::string temp;
  ASSERT_TRUE(GetTempPath(temp));
  EXPECT_EQ(temp, "C:\\Documents and Settings\\Administrator\\Local Settings\\Temp\\");
  // The folder must be open to its owner and to nobody else; the mask leaves out other mode bits.
  EXPECT_EQ(fs::status(machine.Host(temp)).permissions() & fs::perms::all, fs::perms::owner_all);

  std::set<std::string> names;
  // The files are kept, so later calls have to step past names already taken; 50 distinct names
  // show that none was handed out twice.
  for (int i = 0; i < 50; ++i) {
    std::string path;
    // The first three characters of the prefix go into the name, so GLAVEN gives GLA.
    ASSERT_TRUE(GetTempFileName(temp, "GLAVEN", path));
    std::string name = path.substr(temp.size());
    ASSERT_EQ(name.size(), 11u) << name;  // PPPXXXX.tmp
    EXPECT_EQ(name.substr(0, 3), "GLA");
    // Searching from position 3, the first character that is no uppercase hex digit must be the
    // dot at 7, after exactly four digits.
    EXPECT_EQ(name.find_first_not_of("0123456789ABCDEF", 3), 7u) << name;
    EXPECT_EQ(fs::file_size(machine.Host(path)), 0u);
    names.insert(name);
  }
  EXPECT_EQ(names.size(), 50u);

  std::string path;
  ASSERT_TRUE(GetTempFileName("C:\\WINDOWS", "x", path));  // short prefix, separator added
  EXPECT_EQ(path.rfind("C:\\WINDOWS\\x", 0), 0u) << path;
  // The folder must already exist; it is not created on the way.
  EXPECT_FALSE(GetTempFileName("C:\\Missing", "GLA", path));
  EXPECT_EQ(GetLastError(), ERROR_DIRECTORY);
  // The prefix becomes part of a file name, so a separator in it is refused before any file is
  // made.
  EXPECT_FALSE(GetTempFileName(temp, "a/b", path));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_NAME);
}
