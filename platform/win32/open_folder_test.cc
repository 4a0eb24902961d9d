// A held folder over the Win32 file functions: the same answers as File::Open of the whole path.
#include "platform/open_folder.h"

#include <algorithm>
#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "platform/files.h"
#include "platform/paths.h"
#include "testing/temp_machine.h"

namespace platform {
namespace {

// Tests a held OpenFolder in three ways: beside File::Open of the whole path, while others change
// the folder, and from several threads at once. Write and Read move whole files, and Tree turns a
// folder into sorted lines, so that two folders can be compared in one step. The expected codes
// are those of the system at the time of the call, not of the listing that was taken at Open.
class OpenFolderTest : public ::testing::Test {
 protected:
  std::string Path(const std::string& name) const { return machine_.dir() + "\\" + name; }

  // A failed ASSERT in a helper leaves only the helper; the test is marked as failed but runs on.
  void Write(const std::string& path, const std::string& text) {
    ASSERT_TRUE(WriteWholeFile(path, text.data(), text.size())) << path;
  }
  std::string Read(const std::string& path) {
    std::vector<uint8_t> data;
    // Keeps a file that cannot be read apart from an empty one, which gives "".
    if (!ReadWholeFile(path, data)) return "<none>";
    return std::string(data.begin(), data.end());
  }
  // name=content for every entry, "<folder>" for folders, sorted.
  std::vector<std::string> Tree(const std::string& folder) {
    std::vector<FindData> entries;
    std::vector<std::string> tree;
    // A folder that cannot be listed gives the same empty result as one without entries.
    if (!ListFolder(folder, entries)) return tree;
    for (const FindData& e : entries) {
      if (e.name == "." || e.name == "..") continue;
      const bool isFolder = (e.attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
      tree.push_back(e.name + "=" + (isFolder ? "<folder>" : Read(folder + "\\" + e.name)));
    }
    std::sort(tree.begin(), tree.end());
    return tree;
  }
  void Populate(const std::string& folder) {
    ASSERT_TRUE(CreateDirectory(folder));
    ASSERT_TRUE(CreateDirectory(folder + "\\sub"));
    Write(folder + "\\Other.TXT", "old other");
    Write(folder + "\\A.txt", "old A");
  }

  testing_support::TempMachine machine_;
};

TEST_F(OpenFolderTest, CreatesAsFileOpenOfTheWholePathDoes) {
  // Two equal folders get the same names in the same order, one through the held folder and one by
  // whole path; results, error codes and final contents must agree.
  Populate(Path("held"));
  Populate(Path("paths"));
  OpenFolder folder;
  ASSERT_TRUE(folder.Open(Path("HELD")));
  EXPECT_EQ(folder.GetPath(), Path("HELD"));

  // New.txt comes twice so that the second round meets an existing file. The others cover names
  // that differ in letter case, a folder, paths that lead below or out of the folder, a missing
  // parent, and trailing characters that Windows drops.
  const char* names[] = {"New.txt", "New.txt", "other.txt", "a.TXT", "SUB", "Run.EXE",
                         "sub\\deeper.txt", "sub/x.txt", "..", "missing\\x.txt", "trail. "};
  for (const char* name : names) {
    SCOPED_TRACE(name);
    File viaFolder, viaPath;
    // Both sides start from the same unlikely code, so a call that leaves the last error untouched
    // on one side only is noticed.
    SetLastError(12345);
    const bool a = folder.CreateAlways(name, FILE_SHARE_READ, viaFolder);
    const DWORD errorA = GetLastError();
    SetLastError(12345);
    const bool b = viaPath.Open(Path("paths\\") + name, GENERIC_WRITE, FILE_SHARE_READ,
                                Disposition::CreateAlways);
    EXPECT_EQ(a, b);
    EXPECT_EQ(errorA, GetLastError());
    if (a) {
      // The name used becomes the content, so each file tells which spelling wrote it last.
      ASSERT_TRUE(viaFolder.Write(name, std::string(name).size()));
    }
    if (b) {
      ASSERT_TRUE(viaPath.Write(name, std::string(name).size()));
    }
  }
  EXPECT_EQ(Tree(Path("held")), Tree(Path("paths")));
  // Compared separately, because Tree goes only one level deep and shows a folder just as
  // "<folder>".
  EXPECT_EQ(Tree(Path("held\\sub")), Tree(Path("paths\\sub")));
  EXPECT_EQ(Read(Path("held\\A.txt")), "a.TXT");  // the file there, under its own spelling
  EXPECT_EQ(Read(Path("held\\trail")), "trail. ");
}

TEST_F(OpenFolderTest, FollowsWhatHappensToTheFolderWhileHeld) {
  ASSERT_TRUE(CreateDirectory(Path("held")));
  Write(Path("held\\Gone.TXT"), "old");
  OpenFolder folder;
  ASSERT_TRUE(folder.Open(Path("held")));

  // The held listing still has this name, but CreateAlways does not ask it: the file is made new,
  // with the new spelling and ERROR_SUCCESS.
  ASSERT_TRUE(DeleteFile(Path("held\\Gone.TXT")));
  File file;
  ASSERT_TRUE(folder.CreateAlways("gone.txt", 0, file));
  EXPECT_EQ(GetLastError(), ERROR_SUCCESS);
  // Opened with no sharing, so it must be closed before Tree can read it.
  file.Close();
  EXPECT_EQ(Tree(Path("held")), std::vector<std::string>{"gone.txt="});

  // The opposite case: the file is not in the listing, yet the system reports it as existing and
  // its content is cut to nothing.
  Write(Path("held\\Late.txt"), "someone else's");
  ASSERT_TRUE(folder.CreateAlways("Late.txt", 0, file));
  EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS);
  file.Close();
  EXPECT_EQ(Read(Path("held\\Late.txt")), "");

  // The folder itself removed: nothing more is made, with the code of a missing folder.
  ASSERT_TRUE(DeleteFile(Path("held\\gone.txt")));
  ASSERT_TRUE(DeleteFile(Path("held\\Late.txt")));
  ASSERT_TRUE(RemoveDirectory(Path("held")));
  EXPECT_FALSE(folder.CreateAlways("after.txt", 0, file));
  EXPECT_EQ(GetLastError(), ERROR_PATH_NOT_FOUND);
  EXPECT_FALSE(folder.CreateNew("after.txt", file));
  EXPECT_EQ(GetLastError(), ERROR_PATH_NOT_FOUND);
  EXPECT_EQ(GetFileAttributes(Path("held")), INVALID_FILE_ATTRIBUTES);

  Write(Path("win.ini"), "[windows]");
  struct Refusal {
    std::string path;
    DWORD error;
  } refusals[] = {
      {Path("held"), ERROR_PATH_NOT_FOUND},
      {Path("missing\\deeper"), ERROR_PATH_NOT_FOUND},
      {Path("win.ini"), ERROR_DIRECTORY},
      {"", ERROR_PATH_NOT_FOUND},
  };
  for (const Refusal& r : refusals) {
    // Open lets go of the old folder before it looks at the new path, so the first refusal already
    // ends the hold, and the calls after the loop find no folder.
    EXPECT_FALSE(folder.Open(r.path)) << r.path;
    EXPECT_EQ(GetLastError(), r.error) << r.path;
    EXPECT_FALSE(folder.IsOpen());
  }
  EXPECT_FALSE(folder.CreateAlways("x.txt", 0, file));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
  EXPECT_FALSE(folder.CreateNew("x.txt", file));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
}

// WouldCreateNew says yes only where CreateNew then surely makes that very name: the writers
// report a refusal of CreateNew as a failed file.
TEST_F(OpenFolderTest, MakesNewFilesOnOtherThreads) {
  ASSERT_TRUE(CreateDirectory(Path("held")));
  Write(Path("held\\Taken.TXT"), "kept");
  Write(Path("held\\a long name.txt"), "long");
  OpenFolder folder;
  ASSERT_TRUE(folder.Open(Path("held")));

  // Makes the full path exactly MAX_PATH characters long, which is one too many because the limit
  // includes the terminating zero. With one letter less, 259 characters pass.
  const std::string tooLong(MAX_PATH - Path("held\\").size(), 'n');
  // A false answer does not always mean that the name is taken. "ALONGN~1.TXT" is refused for its
  // '~' alone, since it may be the short name of the long file made above, and "COM1.txt" is a
  // device in spite of its extension.
  const struct {
    std::string name;
    bool wouldCreateNew;
  } cases[] = {{"new.txt", true},        {"taken.txt", false},     {"TAKEN.TXT", false},
               {"sub\\x.txt", false},    {"..", false},            {"", false},
               {"dot.", false},          {"space ", false},        {"nul", false},
               {"COM1.txt", false},      {"ALONGN~1.TXT", false},  {"a:stream", false},
               {"\xC3\xA9t\xC3\xA9.txt", false},                   {tooLong, false},
               {tooLong.substr(1), true}};
  for (const auto& c : cases) EXPECT_EQ(folder.WouldCreateNew(c.name), c.wouldCreateNew) << c.name;
  // Note only adds to the listing and makes no file. "trailing. ." is kept as "trailing", the
  // entry that Windows would make of it.
  folder.Note("noted.txt");
  folder.Note("trailing. .");
  EXPECT_FALSE(folder.WouldCreateNew("Noted.TXT"));
  EXPECT_FALSE(folder.WouldCreateNew("TRAILING"));

  File file;
  EXPECT_FALSE(folder.CreateNew("Taken.TXT", file));
  EXPECT_EQ(GetLastError(), ERROR_FILE_EXISTS);
  // The refused CreateNew must not have emptied the file, as CreateAlways would have.
  EXPECT_EQ(Read(Path("held\\Taken.TXT")), "kept");
  EXPECT_FALSE(folder.CreateNew("sub\\x.txt", file));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_NAME);

  std::vector<std::thread> writers;
  std::atomic<int> made{0};
  for (int t = 0; t < 4; ++t) {
    // The threads share the folder without a lock because CreateNew only reads its state.
    // CreateAlways and Note change the set of names and would need one. No two threads use the
    // same name, so 4 times 50 files must all succeed.
    writers.emplace_back([&folder, &made, t] {
      for (int i = 0; i < 50; ++i) {
        File f;
        const std::string name = "w" + std::to_string(t) + "_" + std::to_string(i) + ".exe";
        if (folder.CreateNew(name, f) && f.Write(name.data(), name.size())) ++made;
      }
    });
  }
  for (std::thread& w : writers) w.join();
  EXPECT_EQ(made.load(), 200);
  EXPECT_EQ(Read(Path("held\\w3_49.exe")), "w3_49.exe");
}

}  // namespace
}  // namespace platform
