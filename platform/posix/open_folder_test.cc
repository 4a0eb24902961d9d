/*
 * Checks that creating files through a folder held open gives what File::Open gives for the whole
 * path, and that a held folder copes with changes made around it. The first test fills two folders
 * alike, sends the same names through both ways and compares the resulting trees. The others add
 * and remove entries behind the listing that Open has read, try folders that cannot be opened, and
 * create files from several threads at once.
 */
#include "platform/open_folder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <atomic>
#include <map>
#include <thread>
#include <vector>

#include "platform/files.h"
#include "testing/temp_machine.h"

namespace fs = std::filesystem;
using namespace platform;
using testing_support::ReadTextFile;
using testing_support::TempMachine;
using testing_support::WriteTextFile;

namespace {

// Every entry below a host folder: relative name -> content (files) or "<folder>", with
// "+x" for programs and "+ro" for read-only files.
std::map<std::string, std::string> Tree(const std::string& host) {
  std::map<std::string, std::string> tree;
  for (const auto& entry : fs::recursive_directory_iterator(host)) {
    const std::string name = fs::relative(entry.path(), host).string();
    if (entry.is_directory()) {
      tree[name] = "<folder>";
      continue;
    }
    const fs::perms p = entry.status().permissions();
    // The suffixes put the mode into the compared text: the file made by Populate as locked.dat
    // reads "locked+ro".
    tree[name] = ReadTextFile(entry.path().string()) +
                 ((p & fs::perms::owner_exec) != fs::perms::none ? "+x" : "") +
                 ((p & fs::perms::owner_write) == fs::perms::none ? "+ro" : "");
  }
  return tree;
}

void Populate(const std::string& host) {
  fs::create_directories(host + "/sub");
  WriteTextFile(host + "/Other.TXT", "old other");
  // Two spellings of one Windows name. "A.txt" sorts first, since 'A' (0x41) comes before 'a'
  // (0x61), so it is the one found when neither matches exactly.
  WriteTextFile(host + "/A.txt", "old A");
  WriteTextFile(host + "/a.TXT", "old a");
  WriteTextFile(host + "/locked.dat", "locked");
  fs::permissions(host + "/locked.dat", fs::perms::owner_read | fs::perms::group_read);
}

}  // namespace

// Files made through a held folder come out as File::Open of the whole path makes them: the
// same results, last errors, names, contents and modes.
TEST(OpenFolder, CreatesAsFileOpenOfTheWholePathDoes) {
  TempMachine machine;
  Populate(machine.Host("C:\\held"));
  Populate(machine.Host("C:\\paths"));
  OpenFolder folder;
  ASSERT_TRUE(folder.Open("c:\\HELD"));

  // Order matters: the second "New.txt" must find the first. "a.txt" falls to "A.txt", while
  // "a.TXT" matches exactly. "LOCKED.dat" and "SUB" reach a read-only file and a folder. Names
  // with a separator, and "..", are not plain entries, so CreateAlways passes them on to
  // File::Open.
  const char* names[] = {"New.txt",  "New.txt",  "other.txt", "a.txt",   "a.TXT",
                         "A.TXT",    "LOCKED.dat", "SUB",     "Run.EXE", "sub\\deeper.txt",
                         "sub/x.txt", "..",      "missing\\x.txt"};
  for (const char* name : names) {
    SCOPED_TRACE(name);
    File viaFolder, viaPath;
    // Both ways start from the same odd value, so a call that leaves the last error alone differs
    // from one that sets it.
    SetLastError(12345);
    const bool a = folder.CreateAlways(name, FILE_SHARE_READ, viaFolder);
    const DWORD errorA = GetLastError();
    SetLastError(12345);
    const bool b = viaPath.Open(std::string("C:\\paths\\") + name, GENERIC_WRITE, FILE_SHARE_READ,
                                Disposition::CreateAlways);
    const DWORD errorB = GetLastError();
    EXPECT_EQ(a, b);
    EXPECT_EQ(errorA, errorB);
    if (a) {
      // The name asked for becomes the content, so the trees also show which file each spelling
      // ended up in.
      ASSERT_TRUE(viaFolder.Write(name, std::string(name).size()));
    }
    if (b) {
      ASSERT_TRUE(viaPath.Write(name, std::string(name).size()));
    }
  }
  EXPECT_EQ(Tree(machine.Host("C:\\held")), Tree(machine.Host("C:\\paths")));
  // "a.txt" and "A.TXT" both found the first spelling in byte order.
  EXPECT_EQ(ReadTextFile(machine.Host("C:\\held\\A.txt")), "A.TXT");
  EXPECT_EQ(ReadTextFile(machine.Host("C:\\held\\a.TXT")), "a.TXT");
}

TEST(OpenFolder, FollowsWhatHappensToTheFolderWhileHeld) {
  TempMachine machine;
  const std::string host = machine.Host("C:\\held");
  fs::create_directories(host);
  WriteTextFile(host + "/Gone.TXT", "old");
  OpenFolder folder;
  ASSERT_TRUE(folder.Open("C:\\held"));
  EXPECT_EQ(folder.GetPath(), "C:\\held");

  // A listed file removed since: made afresh under the name asked for.
  ASSERT_TRUE(DeleteFile("C:\\held\\Gone.TXT"));
  File file;
  // The listing still has "Gone.TXT". Opening it fails with ENOENT, the spelling is dropped, and
  // as none is left the next attempt creates the name as asked.
  ASSERT_TRUE(folder.CreateAlways("gone.txt", 0, file));
  EXPECT_EQ(GetLastError(), ERROR_SUCCESS);
  file.Close();
  EXPECT_TRUE(fs::exists(host + "/gone.txt"));
  EXPECT_FALSE(fs::exists(host + "/Gone.TXT"));

  // A file made by someone else under the exact name since: opened and truncated.
  WriteTextFile(host + "/Late.txt", "someone else's");
  // The listing does not know this file, so the exclusive create fails with EEXIST; the name is
  // then added and the next attempt opens the existing file.
  ASSERT_TRUE(folder.CreateAlways("Late.txt", 0, file));
  EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS);
  file.Close();
  EXPECT_EQ(ReadTextFile(host + "/Late.txt"), "");

  // The folder itself removed: nothing more is made, with the code of a missing folder.
  fs::remove_all(host);
  // The descriptor outlives the folder, but creating in a removed folder gives ENOENT.
  EXPECT_FALSE(folder.CreateAlways("after.txt", 0, file));
  EXPECT_EQ(GetLastError(), ERROR_PATH_NOT_FOUND);
  EXPECT_FALSE(fs::exists(host));

  struct Refusal {
    const char* path;
    DWORD error;
  } refusals[] = {
      {"C:\\held", ERROR_PATH_NOT_FOUND},
      {"C:\\WINDOWS\\win.ini", ERROR_DIRECTORY},
      {"Q:\\", ERROR_PATH_NOT_FOUND},
  };
  // Puts a plain file where a folder is asked for, so that the open fails with ENOTDIR.
  WriteTextFile(machine.Host("C:\\WINDOWS\\win.ini"), "[windows]");
  for (const Refusal& r : refusals) {
    EXPECT_FALSE(folder.Open(r.path)) << r.path;
    EXPECT_EQ(GetLastError(), r.error) << r.path;
    // Open closes the old folder before it tries the new one, so a failure does not fall back to
    // the folder held before.
    EXPECT_FALSE(folder.IsOpen());
  }
  EXPECT_FALSE(folder.CreateAlways("x.txt", 0, file));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
}

TEST(OpenFolder, MakesNewFilesOnOtherThreads) {
  TempMachine machine;
  const std::string host = machine.Host("C:\\held");
  fs::create_directories(host);
  WriteTextFile(host + "/Taken.TXT", "kept");
  OpenFolder folder;
  ASSERT_TRUE(folder.Open("C:\\held"));

  const struct {
    const char* name;
    bool wouldCreateNew;
  } cases[] = {{"new.txt", true}, {"taken.txt", false}, {"TAKEN.TXT", false},
               {"sub\\x.txt", false}, {"..", false}, {"", false}};
  for (const auto& c : cases) EXPECT_EQ(folder.WouldCreateNew(c.name), c.wouldCreateNew) << c.name;
  // Note only adds to the listing and makes no file. CreateNew does not record its names, so a
  // caller that wants them seen has to note them itself.
  folder.Note("noted.txt");
  EXPECT_FALSE(folder.WouldCreateNew("Noted.TXT"));

  File file;
  // CreateNew does not consult the listing: the exact name is refused by O_EXCL, while another
  // spelling such as "taken.txt" is caught only by asking WouldCreateNew first.
  EXPECT_FALSE(folder.CreateNew("Taken.TXT", file));
  EXPECT_EQ(GetLastError(), ERROR_FILE_EXISTS);
  EXPECT_EQ(ReadTextFile(host + "/Taken.TXT"), "kept");

  // CreateNew only reads the shared state, so the threads need no lock. Note and CreateAlways
  // change the listing and must not run at the same time.
  std::vector<std::thread> writers;
  std::atomic<int> made{0};
  for (int t = 0; t < 4; ++t) {
    writers.emplace_back([&folder, &made, t] {
      for (int i = 0; i < 50; ++i) {
        File f;
        const std::string name = "w" + std::to_string(t) + "_" + std::to_string(i) + ".exe";
        if (folder.CreateNew(name, f) && f.Write(name.data(), name.size())) ++made;
      }
    });
  }
  for (std::thread& w : writers) w.join();
  // 4 threads with 50 files each; the thread number in the name keeps them from meeting on one
  // file.
  EXPECT_EQ(made.load(), 200);
  EXPECT_EQ(ReadTextFile(host + "/w3_49.exe"), "w3_49.exe");
  EXPECT_NE(fs::status(host + "/w3_49.exe").permissions() & fs::perms::owner_exec, fs::perms::none);
}
