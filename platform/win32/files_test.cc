// Files, folders, open files and paths over the Win32 file functions.
#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/file_handle.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "testing/temp_machine.h"

namespace platform {
namespace {

// Runs the file, folder, path and open-file functions against real files and checks their results,
// often together with the last error. Each test is given its own fixture object, and so its own
// TempMachine, whose folder Path puts in front of a name. Tests first make the files they need
// with WriteWholeFile, CreateDirectory or an append, then act on them and read the outcome back
// through a separate call. GetLastError is read directly after the failing call, because a later
// call may replace the code.
class FilesTest : public ::testing::Test {
 protected:
  std::string Path(const std::string& name) const { return machine_.dir() + "\\" + name; }
  testing_support::TempMachine machine_;
};

// Only the attribute is checked: Wine keeps read-only as the Unix write bit, which does not stop
// root (CI runs as root) from writing or deleting.
TEST_F(FilesTest, ReadOnlyAttributeRoundTrips) {
  ASSERT_TRUE(WriteWholeFile(Path("key"), "abc", 3));
  ASSERT_TRUE(SetFileAttributes(Path("key"), FILE_ATTRIBUTE_READONLY));
  // Masked, because Windows may report other attributes, such as the archive bit, beside this one.
  EXPECT_EQ(GetFileAttributes(Path("key")) & FILE_ATTRIBUTE_READONLY, FILE_ATTRIBUTE_READONLY);
  ASSERT_TRUE(SetFileAttributes(Path("key"), FILE_ATTRIBUTE_NORMAL));
  EXPECT_EQ(GetFileAttributes(Path("key")) & FILE_ATTRIBUTE_READONLY, 0u);
  EXPECT_TRUE(DeleteFile(Path("key")));
  // Compared whole: INVALID_FILE_ATTRIBUTES has its bits all set, so a mask would make a missing
  // file look read-only.
  EXPECT_EQ(GetFileAttributes(Path("key")), INVALID_FILE_ATTRIBUTES);
  EXPECT_FALSE(DeleteFile(Path("key")));
  EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
}

TEST_F(FilesTest, FoldersMovesAndListings) {
  ASSERT_TRUE(CreateDirectory(Path("sub")));
  EXPECT_FALSE(CreateDirectory(Path("sub")));
  EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS);
  EXPECT_FALSE(CreateDirectory(Path("missing\\sub")));
  EXPECT_EQ(GetLastError(), ERROR_PATH_NOT_FOUND);
  ASSERT_TRUE(WriteWholeFile(Path("sub\\a.txt"), "12345", 5));
  ASSERT_TRUE(WriteWholeFile(Path("sub\\b.txt"), "x", 1));
  EXPECT_FALSE(MoveFile(Path("sub\\a.txt"), Path("sub\\b.txt")));
  EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS);
  // Only the replace flag lets a move take over an existing name. From here b.txt holds the five
  // bytes of a.txt, which the size check below relies on.
  EXPECT_TRUE(MoveFileEx(Path("sub\\a.txt"), Path("sub\\b.txt"), MOVEFILE_REPLACE_EXISTING));
  EXPECT_FALSE(RemoveDirectory(Path("sub")));
  EXPECT_EQ(GetLastError(), ERROR_DIR_NOT_EMPTY);

  std::vector<FindData> entries;
  ASSERT_TRUE(ListFolder(Path("sub"), entries));
  std::vector<std::string> names;
  for (const FindData& e : entries) {
    names.push_back(e.name);
    if (e.name == "b.txt") {
      // This check would be skipped without a word if b.txt were missing; the comparison of the
      // sorted names is what proves that it is there.
      EXPECT_EQ(e.size, 5u);
    }
  }
  // Sorted so that the test does not depend on the order in which the entries are listed.
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{".", "..", "b.txt"}));
  EXPECT_FALSE(ListFolder(Path("none"), entries));
}

TEST_F(FilesTest, AppendingAddsAtTheEnd) {
  // There is no log yet, so the first append also has to make the file.
  ASSERT_TRUE(AppendToFile(Path("log.txt"), "one\r\n", 5));
  ASSERT_TRUE(AppendToFile(Path("log.txt"), "two\r\n", 5));
  std::vector<uint8_t> data;
  ASSERT_TRUE(ReadWholeFile(Path("log.txt"), data));
  EXPECT_EQ(std::string(data.begin(), data.end()), "one\r\ntwo\r\n");
}

// A FileAppender opens its file at the first append that finds it and keeps it for the run.
TEST_F(FilesTest, AppenderKeepsTheFileItOpened) {
  {
    // The block ends the appender's life before the file is read back.
    FileAppender appender(Path("logs\\b.log"));
    EXPECT_EQ(appender.GetPath(), Path("logs\\b.log"));
    // Cleared so that the code checked below must come from Append.
    SetLastError(0);
    EXPECT_FALSE(appender.Append("lost\r\n", 6));  // no folder yet: this line is lost
    EXPECT_EQ(GetLastError(), ERROR_PATH_NOT_FOUND);
    ASSERT_TRUE(CreateDirectory(Path("LOGS")));
    // A failed append is not final: the same appender tries the path again and now finds the
    // folder, although it was made as LOGS.
    ASSERT_TRUE(appender.Append("one\r\n", 5));
    ASSERT_TRUE(appender.Append("two\r\n", 5));
  }
  std::vector<uint8_t> data;
  ASSERT_TRUE(ReadWholeFile(Path("logs\\b.log"), data));
  EXPECT_EQ(std::string(data.begin(), data.end()), "one\r\ntwo\r\n");

  // A folder stands where the log file should be, so the open is refused with another code than a
  // missing path.
  ASSERT_TRUE(CreateDirectory(Path("logs\\c.log")));
  FileAppender folder(Path("logs\\c.log"));
  SetLastError(0);
  EXPECT_FALSE(folder.Append("x", 1));
  EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
}

// A file an earlier run cut off mid-line: the first append starts a line of its own. The open
// file cannot be deleted (no delete sharing), so no later row is lost to a deletion.
TEST_F(FilesTest, AppenderStartsALineAndKeepsItsFile) {
  ASSERT_TRUE(WriteWholeFile(Path("cut.log"), "cut", 3));
  {
    FileAppender appender(Path("cut.log"), "\r\n");
    ASSERT_TRUE(appender.Append("one\r\n", 5));
    EXPECT_FALSE(DeleteFile(Path("cut.log")));
    EXPECT_EQ(GetLastError(), ERROR_SHARING_VIOLATION);
    ASSERT_TRUE(appender.Append("two\r\n", 5));
  }
  std::vector<uint8_t> data;
  ASSERT_TRUE(ReadWholeFile(Path("cut.log"), data));
  EXPECT_EQ(std::string(data.begin(), data.end()), "cut\r\none\r\ntwo\r\n");
}

// What is not a file on a disk is refused, as the machine image refuses FIFOs and devices.
TEST_F(FilesTest, DevicesAreNoFiles) {
  // The device is named bare, below an ordinary folder and through the device namespace; each
  // spelling is tried with three kinds of access and two dispositions.
  for (const std::string& device : {std::string("NUL"), Path("nul"), std::string("\\\\.\\NUL")}) {
    for (DWORD access : {GENERIC_READ, GENERIC_WRITE, GENERIC_READ | GENERIC_WRITE}) {
      for (Disposition disposition : {Disposition::OpenExisting, Disposition::CreateAlways}) {
        File file;
        EXPECT_FALSE(file.Open(device, access, FILE_SHARE_READ | FILE_SHARE_WRITE, disposition))
            << device;
        EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED) << device;
      }
    }
    std::vector<uint8_t> data;
    EXPECT_FALSE(ReadWholeFile(device, data)) << device;
    EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED) << device;
  }
}

TEST_F(FilesTest, OpenFileReadsMapsAndCopies) {
  std::string text(100000, 'a');
  for (size_t i = 0; i < text.size(); ++i) text[i] = static_cast<char>('a' + i % 26);
  ASSERT_TRUE(WriteWholeFile(Path("big"), text.data(), text.size()));

  File file;
  EXPECT_FALSE(file.Open(Path("big"), GENERIC_READ, 0, Disposition::CreateNew));
  EXPECT_EQ(GetLastError(), ERROR_FILE_EXISTS);
  ASSERT_TRUE(file.Open(Path("big"), GENERIC_READ, FILE_SHARE_READ, Disposition::OpenExisting));
  char buffer[4];
  size_t read = 0;
  ASSERT_TRUE(file.ReadAt(70000, buffer, 4, read));
  EXPECT_EQ(std::string(buffer, read), text.substr(70000, 4));
  uint64_t position = 1;
  ASSERT_TRUE(file.Position(position));
  EXPECT_EQ(position, 0u);  // ReadAt leaves the position alone
  ASSERT_TRUE(file.ReadAt(99998, buffer, 4, read));
  EXPECT_EQ(read, 2u);

  MappedView view;
  ASSERT_TRUE(file.Map(70001, 20000, view));  // not on a mapping boundary
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(view.data()), view.size()),
            text.substr(70001, 20000));
  EXPECT_FALSE(file.Map(90000, 20000, view));
  EXPECT_EQ(GetLastError(), ERROR_HANDLE_EOF);

  File copy;
  ASSERT_TRUE(copy.Open(Path("copy"), GENERIC_WRITE, 0, Disposition::CreateAlways));
  ASSERT_TRUE(copy.CopyFrom(file, 10, 50000));
  EXPECT_FALSE(copy.CopyFrom(file, 90000, 20000));
  EXPECT_EQ(GetLastError(), ERROR_HANDLE_EOF);
  // A large copy sets the length ahead; failing, it leaves what it wrote and nothing more.
  EXPECT_FALSE(copy.CopyFrom(file, 95000, 2u << 20));
  EXPECT_EQ(GetLastError(), ERROR_HANDLE_EOF);
  copy.Close();
  std::vector<uint8_t> data;
  ASSERT_TRUE(ReadWholeFile(Path("copy"), data));
  EXPECT_EQ(std::string(data.begin(), data.begin() + 50000), text.substr(10, 50000));
  EXPECT_EQ(data.size(), 50000u + 10000u + 5000u);

  EXPECT_TRUE(file.IsSameFileAs(Path("BIG")));
  EXPECT_FALSE(file.IsSameFileAs(Path("copy")));
}

TEST_F(FilesTest, PathsAndTemporaryNames) {
  std::string full;
  ASSERT_TRUE(GetFullPathName(machine_.dir() + "/sub/../x.txt", full));
  EXPECT_EQ(full.find('/'), std::string::npos);
  EXPECT_EQ(full.substr(full.size() - 6), "\\x.txt");
  std::string temp;
  ASSERT_TRUE(GetTempPath(temp));
  EXPECT_EQ(temp.back(), '\\');
  std::string name;
  ASSERT_TRUE(GetTempFileName(machine_.dir(), "GLV", name));
  EXPECT_NE(GetFileAttributes(name), INVALID_FILE_ATTRIBUTES);
  // A folder whose names the call cannot hold is refused as too long, not as missing.
  SetLastError(0);
  EXPECT_FALSE(GetTempFileName(Path(std::string(250, 'd')), "GLV", name));
  EXPECT_EQ(GetLastError(), ERROR_FILENAME_EXCED_RANGE);
  std::string self;
  ASSERT_TRUE(GetModuleFileName(self));
  EXPECT_EQ(self.substr(self.size() - 4), ".exe");
  EXPECT_EQ(self[1], ':');
}

}  // namespace
}  // namespace platform
