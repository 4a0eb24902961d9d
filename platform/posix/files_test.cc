/*
 * Exercises the Windows-style file calls (attributes, delete, move, folder listings, whole-file
 * reads and writes, appending) against a real host file system. A test sets up a TempMachine, acts
 * through Windows paths, then checks the outcome through the same calls or by looking at the host
 * file that machine.Host() gives for a path. A refused call returns false and leaves its reason in
 * GetLastError(), so the code is read straight after the call, before another call can replace it.
 * Host permission bits serve both as input and as evidence, because attributes and executability
 * are expressed through them.
 */
#include "platform/files.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "platform/paths.h"
#include "testing/temp_machine.h"

namespace fs = std::filesystem;
using namespace platform;
using testing_support::ReadTextFile;
using testing_support::TempMachine;
using testing_support::WriteTextFile;

namespace {

// The length comes from the string and not from a terminator, so an empty text writes an empty
// file. The result and the error code of WriteWholeFile pass through for the caller to check.
bool Write(const std::string& path, const std::string& text) {
  return WriteWholeFile(path, text.data(), text.size());
}

}  // namespace

// A read-only file must survive deletion, overwriting and being replaced by a move, and become
// deletable again once the attribute is cleared.
TEST(Files, ReadOnlyFilesRefuseDeletionAndOverwriting) {
  TempMachine machine;
  const std::string file = "C:\\WINDOWS\\Temp\\kept.txt";
  ASSERT_TRUE(Write(file, "original"));
  EXPECT_EQ(GetFileAttributes(file), FILE_ATTRIBUTE_NORMAL);

  ASSERT_TRUE(SetFileAttributes(file, FILE_ATTRIBUTE_READONLY));
  // Asked under another letter case: the attribute belongs to the file, not to the spelling used
  // to set it.
  EXPECT_EQ(GetFileAttributes("c:\\windows\\temp\\KEPT.TXT"), FILE_ATTRIBUTE_READONLY);
  // On the host, read-only shows as a missing owner write bit.
  EXPECT_EQ(fs::status(machine.Host(file)).permissions() & fs::perms::owner_write, fs::perms::none);
  EXPECT_FALSE(DeleteFile(file));
  EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
  EXPECT_FALSE(Write(file, "replaced"));
  EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
  // The source is an ordinary writable file, so the refused move below can be put down to the
  // read-only target. MOVEFILE_REPLACE_EXISTING does not override that attribute.
  ASSERT_TRUE(Write("C:\\WINDOWS\\Temp\\other.txt", "other"));
  EXPECT_FALSE(MoveFileEx("C:\\WINDOWS\\Temp\\other.txt", file, MOVEFILE_REPLACE_EXISTING));
  EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
  // After three refusals the first contents must still be there; a write that truncated before
  // failing would show here.
  EXPECT_EQ(ReadTextFile(machine.Host(file)), "original");

  ASSERT_TRUE(SetFileAttributes(file, FILE_ATTRIBUTE_NORMAL));
  EXPECT_TRUE(DeleteFile("C:\\windows\\TEMP\\kept.TXT"));
  EXPECT_FALSE(fs::exists(machine.Host(file)));
}

TEST(Files, MissingThingsGiveTheCodesWindowsGives) {
  TempMachine machine;
  ASSERT_TRUE(Write("C:\\file.txt", "x"));
  // The rows separate a missing last name (file not found) from a missing or unusable folder above
  // it (path not found). In C:\file.txt\x.txt a file stands where a folder is needed, which counts
  // as the second kind.
  struct Case {
    const char* path;
    // Zero means the attribute query must succeed and report a folder.
    DWORD attributesError;
    DWORD deleteError;
  } cases[] = {
      {"C:\\missing.txt", ERROR_FILE_NOT_FOUND, ERROR_FILE_NOT_FOUND},
      {"C:\\missing\\x.txt", ERROR_PATH_NOT_FOUND, ERROR_PATH_NOT_FOUND},
      {"C:\\file.txt\\x.txt", ERROR_PATH_NOT_FOUND, ERROR_PATH_NOT_FOUND},
      {"Q:\\x.txt", ERROR_PATH_NOT_FOUND, ERROR_PATH_NOT_FOUND},
      {"\\\\server\\share\\x.txt", ERROR_BAD_PATHNAME, ERROR_BAD_PATHNAME},
      {"C:\\WINDOWS", 0, ERROR_ACCESS_DENIED},  // a folder is no file to delete
  };
  for (const Case& k : cases) {
    // Cleared for each row, so a code left by the row before cannot satisfy the checks.
    SetLastError(0);
    DWORD attributes = GetFileAttributes(k.path);
    if (k.attributesError) {
      EXPECT_EQ(attributes, INVALID_FILE_ATTRIBUTES) << k.path;
      EXPECT_EQ(GetLastError(), k.attributesError) << k.path;
    } else {
      EXPECT_EQ(attributes, FILE_ATTRIBUTE_DIRECTORY) << k.path;
    }
    EXPECT_FALSE(DeleteFile(k.path)) << k.path;
    EXPECT_EQ(GetLastError(), k.deleteError) << k.path;
  }
  // Whole-file reads and writes keep to the same codes: a folder cannot be read as a file, and a
  // write does not create the folders missing above its target.
  std::vector<uint8_t> data;
  EXPECT_FALSE(ReadWholeFile("C:\\missing.txt", data));
  EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
  EXPECT_FALSE(ReadWholeFile("C:\\WINDOWS", data));
  EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
  EXPECT_FALSE(Write("C:\\missing\\x.txt", "x"));
  EXPECT_EQ(GetLastError(), ERROR_PATH_NOT_FOUND);
}

TEST(Files, FolderOperations) {
  TempMachine machine;
  EXPECT_TRUE(CreateDirectory("C:\\Program Files\\Vorantis"));
  // The same folder in other letter case counts as existing, even where the host file system would
  // allow both names.
  EXPECT_FALSE(CreateDirectory("c:\\program files\\vorantis"));
  EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS);
  // One level is created per call: with C:\Missing absent, the child is refused instead of both
  // being made.
  EXPECT_FALSE(CreateDirectory("C:\\Missing\\Child"));
  EXPECT_EQ(GetLastError(), ERROR_PATH_NOT_FOUND);

  ASSERT_TRUE(Write("C:\\Program Files\\Vorantis\\a.txt", "a"));
  EXPECT_FALSE(RemoveDirectory("C:\\Program Files\\Vorantis"));
  EXPECT_EQ(GetLastError(), ERROR_DIR_NOT_EMPTY);
  // Removing a file as if it were a folder has its own code, apart from the one for a folder that
  // still has entries.
  EXPECT_FALSE(RemoveDirectory("C:\\Program Files\\Vorantis\\a.txt"));
  EXPECT_EQ(GetLastError(), ERROR_DIRECTORY);
  EXPECT_TRUE(DeleteFile("C:\\Program Files\\Vorantis\\a.txt"));
  EXPECT_TRUE(RemoveDirectory("C:\\Program Files\\Vorantis"));
  // The parent still exists, so the second removal reports a missing file and not a missing path.
  EXPECT_FALSE(RemoveDirectory("C:\\Program Files\\Vorantis"));
  EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
}

// The extension of the name decides at creation whether the owner execute bit is set, in any
// letter case.
TEST(Files, ProgramsAreCreatedExecutable) {
  TempMachine machine;
  const auto exec = fs::perms::owner_exec;
  for (const char* name : {"a.exe", "b.COM", "c.Bat"}) {
    ASSERT_TRUE(Write(std::string("C:\\") + name, "x"));
    EXPECT_NE(fs::status(machine.Host(std::string("C:\\") + name)).permissions() & exec,
              fs::perms::none)
        << name;
  }
  // Near misses: "exe" has no dot and so no extension, and in "e.exe.txt" the last extension is
  // the one that counts.
  for (const char* name : {"d.txt", "exe", "e.exe.txt"}) {
    ASSERT_TRUE(Write(std::string("C:\\") + name, "x"));
    EXPECT_EQ(fs::status(machine.Host(std::string("C:\\") + name)).permissions() & exec,
              fs::perms::none)
        << name;
  }
}

// Windows runs a file by its name: one moved to a program's name gains the execute bits that
// match its read bits, whichever way it gets there.
TEST(Files, FilesMovedToProgramNamesBecomeExecutable) {
  TempMachine machine;
  using fs::perms;
  // mode is put on the source before the move and expected is the full mode afterwards. First row:
  // 0640 moved to a.exe becomes 0750, since owner and group can read and gain execute, while
  // others cannot read and gain nothing. The .txt row keeps 0600.
  struct Case {
    const char* from;
    perms mode;
    const char* to;
    DWORD flags;
    perms expected;
  } cases[] = {
      {"C:\\a.tmp", perms::owner_read | perms::owner_write | perms::group_read, "C:\\a.exe", 0,
       perms::owner_all | perms::group_read | perms::group_exec},
      {"C:\\b.tmp", perms::owner_read | perms::group_read | perms::others_read, "C:\\B.COM", 0,
       perms::owner_read | perms::owner_exec | perms::group_read | perms::group_exec |
           perms::others_read | perms::others_exec},
      {"C:\\c.tmp", perms::owner_read | perms::owner_write, "C:\\c.bat",
       MOVEFILE_REPLACE_EXISTING, perms::owner_all},
      {"C:\\d.tmp", perms::owner_read | perms::owner_write, "C:\\d.txt", 0,
       perms::owner_read | perms::owner_write},
      {"C:\\e.txt", perms::owner_read | perms::owner_write, "C:\\E.Exe", 0,  // a new spelling
       perms::owner_all},
  };
  // The target of the c.bat row must exist beforehand, so that this move goes through replacement.
  ASSERT_TRUE(Write("C:\\c.bat", "old"));
  for (const Case& k : cases) {
    ASSERT_TRUE(Write(k.from, "x"));
    // Set on the host explicitly, so the result does not depend on the mode the write happened to
    // give.
    fs::permissions(machine.Host(k.from), k.mode);
    ASSERT_TRUE(MoveFileEx(k.from, k.to, k.flags)) << k.to << ": error " << GetLastError();
    // The mask keeps the nine permission bits and drops setuid, setgid and sticky.
    EXPECT_EQ(fs::status(machine.Host(k.to)).permissions() & perms::all, k.expected) << k.to;
  }
}

TEST(Files, MovesNeverReplaceUnlessAsked) {
  TempMachine machine;
  ASSERT_TRUE(Write("C:\\a.txt", "a"));
  ASSERT_TRUE(Write("C:\\b.txt", "b"));
  EXPECT_FALSE(MoveFile("C:\\a.txt", "C:\\b.txt"));
  EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS);
  EXPECT_FALSE(MoveFileEx("C:\\a.txt", "C:\\B.TXT", 0));  // the same name to Windows
  EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS);
  EXPECT_EQ(ReadTextFile(machine.Host("C:\\b.txt")), "b");

  // With the flag the target takes the source's contents and the source name disappears.
  EXPECT_TRUE(MoveFileEx("C:\\a.txt", "C:\\b.txt", MOVEFILE_REPLACE_EXISTING));
  EXPECT_EQ(ReadTextFile(machine.Host("C:\\b.txt")), "a");
  EXPECT_FALSE(fs::exists(machine.Host("C:\\a.txt")));

  EXPECT_TRUE(MoveFile("C:\\b.txt", "C:\\WINDOWS\\Temp\\c.txt"));
  EXPECT_TRUE(MoveFile("C:\\WINDOWS\\Temp", "C:\\WINDOWS\\Temp2"));  // folders move too
  EXPECT_EQ(ReadTextFile(machine.Host("C:\\WINDOWS\\Temp2\\c.txt")), "a");

  // A change of letter case alone is a rename and not a collision of the file with itself, so it
  // works without the replace flag.
  EXPECT_TRUE(MoveFile("C:\\WINDOWS\\Temp2\\c.txt", "C:\\WINDOWS\\Temp2\\C.TXT"));
  // The file name is appended to the host folder by hand, so the check is on the exact spelling on
  // disk.
  EXPECT_EQ(ReadTextFile(machine.Host("C:\\WINDOWS\\Temp2") + "/C.TXT"), "a");
  EXPECT_FALSE(fs::exists(machine.Host("C:\\WINDOWS\\Temp2") + "/c.txt"));

  EXPECT_FALSE(MoveFile("C:\\gone.txt", "C:\\d.txt"));
  EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
  // An empty target is refused unless the move is delayed; the next test passes one together with
  // the delay flag.
  EXPECT_FALSE(MoveFileEx("C:\\WINDOWS\\Temp2\\C.TXT", "", 0));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
}

TEST(Files, DelayedMovesLeaveTheFileInPlace) {
  TempMachine machine;
  ASSERT_TRUE(Write("C:\\a.txt", "a"));
  // The results of both calls are left unchecked on purpose of the test's subject: what matters is
  // that nothing on disk changes now. On Windows the second form, with no target, asks for
  // deletion at the next start.
  MoveFileEx("C:\\a.txt", "C:\\b.txt", MOVEFILE_DELAY_UNTIL_REBOOT | MOVEFILE_REPLACE_EXISTING);
  MoveFileEx("C:\\a.txt", "", MOVEFILE_DELAY_UNTIL_REBOOT);
  EXPECT_EQ(ReadTextFile(machine.Host("C:\\a.txt")), "a");
  EXPECT_FALSE(fs::exists(machine.Host("C:\\b.txt")));
}

TEST(Files, MovesAcrossFileSystemsCopy) {
  TempMachine machine;
  std::error_code ec;
  if (!fs::is_directory("/dev/shm", ec)) GTEST_SKIP() << "no /dev/shm";
  // /dev/shm is its own file system: a rename cannot do, the file is copied.
  fs::path shm = fs::path("/dev/shm") / fs::path(machine.dir()).filename();
  WriteTextFile(shm.string(), "moved");
  // The source is given as a host path, without a drive letter, and the target as a Windows path.
  bool moved = MoveFile(shm.string(), "C:\\moved.bat");
  // The file lies outside the machine's folder, so it is removed here before the assertion can end
  // the test.
  if (!moved) fs::remove(shm, ec);
  ASSERT_TRUE(moved) << GetLastError();
  // A copy alone would leave the source behind; a move has to delete it as well.
  EXPECT_FALSE(fs::exists(shm));
  EXPECT_EQ(ReadTextFile(machine.Host("C:\\moved.bat")), "moved");
}

TEST(Files, ListFolderGivesEveryEntryInWindowsOrder) {
  TempMachine machine;
  ASSERT_TRUE(CreateDirectory("C:\\list"));
  // Created out of order (b, A, sub), so the expected order cannot come from the order of
  // creation.
  ASSERT_TRUE(Write("C:\\list\\b.txt", "12345"));
  ASSERT_TRUE(Write("C:\\list\\A.txt", ""));
  ASSERT_TRUE(CreateDirectory("C:\\list\\sub"));
  ASSERT_TRUE(SetFileAttributes("C:\\list\\b.txt", FILE_ATTRIBUTE_READONLY));

  std::vector<FindData> entries;
  ASSERT_TRUE(ListFolder("c:\\LIST", entries));
  // Asserted, because the checks below index into the list: entry 3 is b.txt and entry 4 is sub.
  ASSERT_EQ(entries.size(), 5u);
  std::vector<std::string> names;
  for (const FindData& e : entries) names.push_back(e.name);
  EXPECT_EQ(names, (std::vector<std::string>{".", "..", "A.txt", "b.txt", "sub"}));
  EXPECT_EQ(entries[3].attributes, FILE_ATTRIBUTE_READONLY);
  EXPECT_EQ(entries[3].size, 5u);
  EXPECT_EQ(entries[4].attributes, FILE_ATTRIBUTE_DIRECTORY);

  // A missing folder gives path not found here, although its parent exists.
  EXPECT_FALSE(ListFolder("C:\\nothing", entries));
  EXPECT_EQ(GetLastError(), ERROR_PATH_NOT_FOUND);
}

TEST(Files, WholeFilesRoundTripBinaryData) {
  TempMachine machine;
  // Zero bytes at the start and in the middle, and 0xFF, would expose any handling as terminated
  // text.
  std::vector<uint8_t> bytes = {0, 1, 2, 0xFF, 0, 'x'};
  ASSERT_TRUE(WriteWholeFile("C:\\key.bin", bytes.data(), bytes.size()));
  ASSERT_TRUE(WriteWholeFile("C:\\key.bin", bytes.data(), bytes.size()));  // overwrite
  std::vector<uint8_t> back;
  ASSERT_TRUE(ReadWholeFile("C:\\KEY.BIN", back));
  EXPECT_EQ(back, bytes);
  // No temporary files stay behind.
  int count = 0;
  for (const auto& entry : fs::directory_iterator(machine.Host("C:\\")))
    count += entry.is_regular_file();
  EXPECT_EQ(count, 1);
}

// A FileAppender opens its file at the first append that finds it and keeps it for the run:
// what was checked at the open (a writable file) holds until the process turns to another image.
TEST(Files, AppenderKeepsTheFileItOpened) {
  TempMachine machine;
  const std::string folder = machine.Host("C:\\WINDOWS\\Temp");
  fs::remove_all(folder);
  // Constructed while its folder is absent: the file is looked for at the append, so the same
  // object can succeed later.
  FileAppender appender("C:\\WINDOWS\\Temp\\b.log");
  SetLastError(0);
  EXPECT_FALSE(appender.Append("lost\r\n", 6));  // no folder yet: this line is lost
  EXPECT_EQ(GetLastError(), ERROR_PATH_NOT_FOUND);

  fs::create_directories(machine.Host("C:\\WINDOWS") + "/temp");  // under another spelling
  // The file must now hold "one" without the lost line: a failed append is not queued for later.
  ASSERT_TRUE(appender.Append("one\r\n", 5));
  const std::string lower = machine.Host("C:\\WINDOWS") + "/temp/b.log";
  fs::permissions(lower, fs::perms::owner_read);  // after the open: it still takes the rows
  EXPECT_TRUE(appender.Append("two\r\n", 5));
  EXPECT_EQ(ReadTextFile(lower), "one\r\ntwo\r\n");
  // Held without delete sharing, as on Windows.
  fs::permissions(lower, fs::perms::owner_read | fs::perms::owner_write);
  // The write bit was restored just before, so this refusal comes from the open file and not from
  // a read-only attribute.
  EXPECT_FALSE(DeleteFile("C:\\WINDOWS\\Temp\\b.log"));
  EXPECT_EQ(GetLastError(), ERROR_SHARING_VIOLATION);
  // Read-only again, for the first refusal below, which opens b.log anew.
  fs::permissions(lower, fs::perms::owner_read);

  struct Refusal {
    const char* what;
    // Prepares the host path before the open; it does nothing for b.log, which is already
    // read-only.
    std::function<void(const std::string& host)> make;
  } refusals[] = {
      {"read-only at the open", [](const std::string&) {}},
      {"a folder", [](const std::string& host) { fs::create_directory(host); }},
  };
  for (const Refusal& refusal : refusals) {
    SCOPED_TRACE(refusal.what);
    // The folder case needs a name not yet taken, because b.log exists as a file.
    const std::string name = std::string(refusal.what) == "a folder" ? "c.log" : "b.log";
    refusal.make(machine.Host("C:\\WINDOWS") + "/temp/" + name);
    FileAppender other("C:\\WINDOWS\\Temp\\" + name);
    SetLastError(0);
    EXPECT_FALSE(other.Append("x", 1));
    EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
  }
  EXPECT_EQ(ReadTextFile(lower), "one\r\ntwo\r\n");

  // Another image: the appender follows the process there.
  TempMachine other;
  // The same appender now creates b.log in the new image, where the file holds just this row.
  ASSERT_TRUE(appender.Append("x", 1));
  EXPECT_EQ(ReadTextFile(other.Host("C:\\WINDOWS\\Temp\\b.log")), "x");
}

// A full disk takes a row whole or not at all: the part that went in is taken back, so that no
// cut row is left for the next one to join. Needs root, for a small tmpfs; skipped without it.
TEST(Files, AppenderTakesBackARowTheDiskCutShort) {
  TempMachine machine;
  const std::string small = machine.dir() + "/small";
  fs::create_directories(small);
  std::string out;
  if (testing_support::RunCommand("mount -t tmpfs -o size=64k tmpfs '" + small + "'", &out) != 0)
    GTEST_SKIP() << "cannot mount a small tmpfs here: " << out;
  // Unmounts on every way out of the test, a failed assertion included. Locals are destroyed in
  // reverse order, so the appender goes first, then the mount, then the machine; a file still open
  // would keep the mount busy.
  struct Unmount {
    std::string at;
    ~Unmount() { testing_support::RunCommand("umount '" + at + "'"); }
  } unmount{small};

  const std::string log = small + "/log.txt";
  FileAppender appender(log, "\r\n");
  ASSERT_TRUE(appender.Append("first\r\n", 7));
  // dd has no count, so it runs until the disk is full, and its failure is expected. With 4 KiB
  // pages, the page holding "first\r\n" still has 4096 - 7 = 4089 bytes free, so the 16 KiB row
  // below goes in partly before space runs out.
  testing_support::RunCommand("dd if=/dev/zero of='" + small + "/filler' bs=4k 2>/dev/null");
  const std::string row(16 * 1024, 'r');
  SetLastError(0);
  EXPECT_FALSE(appender.Append(row.data(), row.size()));
  EXPECT_EQ(GetLastError(), ERROR_DISK_FULL);
  EXPECT_EQ(ReadTextFile(log), "first\r\n");

  // With space again, the same appender goes on directly after the first row.
  fs::remove(small + "/filler");
  EXPECT_TRUE(appender.Append("next\r\n", 6));
  EXPECT_EQ(ReadTextFile(log), "first\r\nnext\r\n");
}
