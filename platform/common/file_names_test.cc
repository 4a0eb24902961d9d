// Which names a file or folder can have: the same table on the machine image and on Windows
// (the Windows build runs it too), through every way a file is made.
#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/errors.h"
#include "platform/file_handle.h"
#include "platform/files.h"
#include "platform/open_folder.h"
#include "platform/paths.h"
#include "testing/temp_machine.h"

namespace platform {
namespace {

// A name and what Windows makes of it: the entry it writes, or nothing (ERROR_INVALID_NAME).
struct NameCase {
  const char* name;
  const char* entry;  // null: refused
};

const NameCase kFileNames[] = {
    // (A colon names a file stream on Windows, a plain name under Wine: not compared here;
    // the image refuses it.)
    {"a?.txt", nullptr},     {"a*.txt", nullptr},
    {"a<b", nullptr},        {"a>b", nullptr},     {"a|b", nullptr},
    {"a\"b", nullptr},       {"a\nb.txt", nullptr}, {"a\rb", nullptr},
    {"a\tb", nullptr},       {"a\x01" "b", nullptr}, {"a\x1f", nullptr},
    // Trailing dots and spaces are dropped; leading ones and those inside stay.
    {"a.txt.", "a.txt"},     {"a.txt ", "a.txt"},  {"a.txt. . ", "a.txt"},
    {"b..", "b"},            {" c", " c"},         {".d", ".d"},
    {"e f.g h", "e f.g h"},  {"caf\xc3\xa9.txt", "caf\xc3\xa9.txt"},
};

class FileNamesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string temp;
    ASSERT_TRUE(GetTempPath(temp));
    ASSERT_TRUE(GetTempFileName(temp, "nam", folder_));
    ASSERT_TRUE(DeleteFile(folder_));
    ASSERT_TRUE(CreateDirectory(folder_)) << folder_;
  }

  // The names in folder, sorted.
  std::vector<std::string> Entries(const std::string& folder) const {
    std::vector<FindData> found;
    std::vector<std::string> names;
    if (!ListFolder(folder, found)) return {"<no listing>"};
    for (const FindData& f : found)
      if (f.name != "." && f.name != "..") names.push_back(f.name);
    std::sort(names.begin(), names.end());
    return names;
  }

  // What was made, as the table says it; empties the folder again.
  void ExpectMade(const NameCase& c, bool made, DWORD error) {
    const std::vector<std::string> entries = Entries(folder_);
    for (const std::string& entry : entries) DeleteFile(folder_ + "\\" + entry);
    if (!c.entry) {
      EXPECT_FALSE(made);
      EXPECT_EQ(error, ERROR_INVALID_NAME);
      EXPECT_EQ(entries, std::vector<std::string>{});
      return;
    }
    EXPECT_TRUE(made) << error;
    EXPECT_EQ(entries, std::vector<std::string>{c.entry});
  }

  testing_support::TempMachine machine_;  // on Windows only a folder: the system is the machine
  std::string folder_;
};

TEST_F(FileNamesTest, FileOpenRefusesAndTrimsAsWindowsDoes) {
  for (const NameCase& c : kFileNames) {
    SCOPED_TRACE(c.name);
    File file;
    const bool made = file.Open(folder_ + "\\" + c.name, GENERIC_WRITE, 0, Disposition::CreateAlways);
    const DWORD error = GetLastError();
    file.Close();
    ExpectMade(c, made, error);
  }
}

TEST_F(FileNamesTest, HeldFolderRefusesAndTrimsAsFileOpenDoes) {
  OpenFolder folder;
  ASSERT_TRUE(folder.Open(folder_));
  for (const NameCase& c : kFileNames) {
    SCOPED_TRACE(c.name);
    // Only a name kept as it is can be told new from the listing.
    if (!c.entry || std::string(c.entry) != c.name) EXPECT_FALSE(folder.WouldCreateNew(c.name));
    File file;
    const bool made = folder.CreateAlways(c.name, FILE_SHARE_READ, file);
    const DWORD error = GetLastError();
    file.Close();
    ExpectMade(c, made, error);
    // The folder changed behind its listing.
    ASSERT_TRUE(folder.Open(folder_));
  }
}

TEST_F(FileNamesTest, FolderNamesLoseTheirTrailingDotsToo) {
  const NameCase folders[] = {{"d.", "d"}, {"e ", "e"}, {"f?", nullptr}, {"g*h", nullptr}};
  for (const NameCase& c : folders) {
    SCOPED_TRACE(c.name);
    const bool made = CreateDirectory(folder_ + "\\" + c.name);
    const DWORD error = GetLastError();
    if (!c.entry) {
      EXPECT_FALSE(made);
      EXPECT_EQ(error, ERROR_INVALID_NAME);
      continue;
    }
    EXPECT_TRUE(made) << error;
    EXPECT_EQ(Entries(folder_), std::vector<std::string>{c.entry});
    // A folder's name inside a path loses one trailing dot.
    File file;
    EXPECT_TRUE(file.Open(folder_ + "\\" + c.entry + ".\\x.txt", GENERIC_WRITE, 0,
                          Disposition::CreateAlways));
    file.Close();
    EXPECT_EQ(Entries(folder_ + "\\" + c.entry), std::vector<std::string>{"x.txt"});
    DeleteFile(folder_ + "\\" + c.entry + "\\x.txt");
    RemoveDirectory(folder_ + "\\" + c.entry);
  }
}

}  // namespace
}  // namespace platform
