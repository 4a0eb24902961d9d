/*
 * Runs File, MappedView and ReadWholeFile against real files under the fixture's folder and
 * compares the outcome with the error codes Windows gives. A refused call has to return false and
 * leave its reason in GetLastError, which is read straight after the call because a later one,
 * even a successful Open, may set it again. Contents and modes are checked from outside, through
 * std::filesystem and the test helpers. In the copy test the order of calls matters, since each
 * copy into target goes on at the position the previous one left.
 */
#include "platform/file_handle.h"

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/files.h"
#include "testing/temp_machine.h"

namespace fs = std::filesystem;
using platform::Disposition;
using platform::File;

namespace {

constexpr platform::DWORD kReadWrite = platform::GENERIC_READ | platform::GENERIC_WRITE;

// GoogleTest builds a new fixture object for each test, so each test has a machine_ of its own.
class FileHandleTest : public ::testing::Test {
 protected:
  std::string Path(const std::string& name) const { return machine_.dir() + "/" + name; }
  testing_support::TempMachine machine_;
};

TEST_F(FileHandleTest, ReadOnlyFilesRefuseWritingAndKeepTheirContent) {
  const std::string path = Path("locked.txt");
  testing_support::WriteTextFile(path, "keep me");
  // This leaves mode 0440. The clear owner write bit is what Open takes for the read-only
  // attribute.
  fs::permissions(path, fs::perms::owner_read | fs::perms::group_read);
  // The two dispositions that may create first fail with EEXIST on their exclusive open, then open
  // the existing file like the others. Root passes that open too, so for root the refusal comes
  // from the mode check that follows.
  for (Disposition d : {Disposition::CreateAlways, Disposition::TruncateExisting,
                        Disposition::OpenExisting, Disposition::OpenAlways}) {
    File file;
    EXPECT_FALSE(file.Open(path, platform::GENERIC_WRITE, 0, d));
    EXPECT_EQ(platform::GetLastError(), platform::ERROR_ACCESS_DENIED);
  }
  // The content survives CreateAlways and TruncateExisting because Open never passes O_TRUNC and
  // calls ftruncate only after the read-only check.
  EXPECT_EQ(testing_support::ReadTextFile(path), "keep me");
  File reader;
  EXPECT_TRUE(reader.Open(path, platform::GENERIC_READ, platform::FILE_SHARE_READ, Disposition::OpenExisting));
}

TEST_F(FileHandleTest, OpenResultsAsOnWindows) {
  testing_support::WriteTextFile(Path("there.txt"), "old");
  fs::create_directories(Path("folder"));
  const struct {
    const char* name;
    std::string path;
    Disposition disposition;
    platform::DWORD error;
  } cases[] = {
      {"missing file", Path("nothing.txt"), Disposition::OpenExisting, platform::ERROR_FILE_NOT_FOUND},
      {"missing folder", Path("no/nothing.txt"), Disposition::CreateAlways, platform::ERROR_PATH_NOT_FOUND},
      {"create new over a file", Path("there.txt"), Disposition::CreateNew, platform::ERROR_FILE_EXISTS},
      {"a folder", Path("folder"), Disposition::OpenExisting, platform::ERROR_ACCESS_DENIED},
      {"truncate a missing file", Path("nothing.txt"), Disposition::TruncateExisting, platform::ERROR_FILE_NOT_FOUND},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    File file;
    EXPECT_FALSE(file.Open(c.path, kReadWrite, 0, c.disposition));
    EXPECT_EQ(platform::GetLastError(), c.error);
    // A refused open must not leave a new file behind: OpenExisting and TruncateExisting never
    // pass O_CREAT.
    EXPECT_FALSE(fs::exists(Path("nothing.txt")));
  }
  // What is not a file is refused at once, without waiting for the other end of a FIFO.
  ASSERT_EQ(testing_support::RunCommand("mkfifo '" + Path("fifo") + "'"), 0);
  // The access decides where the refusal arises. Write-only fails in open itself with ENXIO, as
  // nobody is reading; the other two get a descriptor on Linux and are refused by the S_ISREG
  // check.
  for (platform::DWORD access : {platform::GENERIC_READ, platform::GENERIC_WRITE, kReadWrite}) {
    for (Disposition disposition : {Disposition::OpenExisting, Disposition::CreateAlways}) {
      File fifo;
      EXPECT_FALSE(fifo.Open(Path("fifo"), access, 0, disposition));
      EXPECT_EQ(platform::GetLastError(), platform::ERROR_ACCESS_DENIED);
    }
  }
  std::vector<uint8_t> bytes;
  EXPECT_FALSE(platform::ReadWholeFile(Path("fifo"), bytes));
  EXPECT_EQ(platform::GetLastError(), platform::ERROR_ACCESS_DENIED);
  // This device never reports an end, so reading it whole would not finish. Only the refusal is
  // checked here, not its code.
  EXPECT_FALSE(platform::ReadWholeFile("/dev/zero", bytes));

  File file;
  // CreateAlways succeeds on an existing file and still sets a last error, so the code tells the
  // caller that old content was replaced.
  ASSERT_TRUE(file.Open(Path("there.txt"), kReadWrite, 0, Disposition::CreateAlways));
  EXPECT_EQ(platform::GetLastError(), platform::ERROR_ALREADY_EXISTS);
  EXPECT_EQ(fs::file_size(Path("there.txt")), 0u);
}

TEST_F(FileHandleTest, ProgramsAreCreatedExecutableAndKeysOwnerOnly) {
  // The names cover letter case and the length limit: "exe" has three characters, too few for a
  // dot and an extension.
  const struct {
    const char* name;
    platform::DWORD flags;
    bool executable;
  } cases[] = {
      {"setup.exe", 0, true}, {"RUN.COM", 0, true}, {"x.Bat", 0, true},
      {"notes.txt", 0, false}, {"exe", 0, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    File file;
    ASSERT_TRUE(file.Open(Path(c.name), platform::GENERIC_WRITE, 0, Disposition::CreateNew, c.flags));
    fs::perms mode = fs::status(Path(c.name)).permissions();
    // Only the owner's bits are compared, since the umask of the test run may take bits from group
    // and others.
    EXPECT_EQ((mode & fs::perms::owner_exec) != fs::perms::none, c.executable);
    EXPECT_NE(mode & fs::perms::owner_write, fs::perms::none);
  }
  File program;
  // The owner-only flag outranks the program rule: by its name this file would get 0755.
  ASSERT_TRUE(program.Open(Path("key.exe"), platform::GENERIC_WRITE, 0, Disposition::CreateNew,
                           platform::FILE_FLAG_OWNER_ONLY));
  EXPECT_EQ(fs::status(Path("key.exe")).permissions() & fs::perms::all, fs::perms(0600));
  // An existing key file loses the rights of others when it is replaced.
  fs::permissions(Path("notes.txt"), fs::perms(0666));
  File key;
  // The mode given to open counts only for a file it creates, so the 0666 set above is narrowed by
  // the fchmod in Open.
  ASSERT_TRUE(key.Open(Path("notes.txt"), platform::GENERIC_WRITE, 0, Disposition::CreateAlways,
                       platform::FILE_FLAG_OWNER_ONLY));
  EXPECT_EQ(fs::status(Path("notes.txt")).permissions() & fs::perms::all, fs::perms(0600));
}

TEST_F(FileHandleTest, CopiesMapsAndStopsAtTheEnd) {
  // The size is 17825809 bytes, so a write from a mapped view takes three chunks: 8 MiB, 8 MiB and
  // 1 MiB + 17.
  std::string content(17 * 1024 * 1024 + 17, '\0');  // past the chunk that is released
  // The pattern repeats every 251 bytes, which does not divide a page: data misplaced by 4096
  // bytes is off by 80 in the pattern and shows up in the comparison.
  for (size_t i = 0; i < content.size(); ++i) content[i] = static_cast<char>(i % 251);
  testing_support::WriteTextFile(Path("source"), content);
  File source, target;
  ASSERT_TRUE(source.Open(Path("source"), platform::GENERIC_READ, platform::FILE_SHARE_READ, Disposition::OpenExisting));
  // Source and target alike within a page (the kernel copies) and not (read and written).
  for (const auto& [headSize, from] : {std::pair<size_t, size_t>{4000, 4096 + 4000}, {4, 100}}) {
    // With pages of 4096 bytes, offset 8096 and position 4000 both leave 4000, so copy_file_range
    // is tried; 100 against 4 differs and goes through the buffer.
    const std::string head(headSize, 'h');
    File copy;
    ASSERT_TRUE(copy.Open(Path("copied"), kReadWrite, 0, Disposition::CreateAlways));
    ASSERT_TRUE(copy.Write(head.data(), head.size()));
    ASSERT_TRUE(copy.CopyFrom(source, from, content.size() - from));
    EXPECT_TRUE(testing_support::ReadTextFile(Path("copied")) == head + content.substr(from)) << from;
  }
  ASSERT_TRUE(target.Open(Path("target"), kReadWrite, 0, Disposition::CreateNew));
  ASSERT_TRUE(target.Write("head", 4));
  ASSERT_TRUE(target.CopyFrom(source, 100, content.size() - 100));
  EXPECT_EQ(testing_support::ReadTextFile(Path("target")), "head" + content.substr(100));
  // A source that ends early fails instead of leaving a silent gap.
  EXPECT_FALSE(target.CopyFrom(source, content.size() - 10, 20));
  EXPECT_EQ(platform::GetLastError(), platform::ERROR_HANDLE_EOF);
  // So does a large one, whose blocks were reserved ahead: the file holds what each copy
  // wrote and no reserved zeros after it.
  EXPECT_FALSE(target.CopyFrom(source, content.size() - 10, 4u << 20));
  EXPECT_EQ(platform::GetLastError(), platform::ERROR_HANDLE_EOF);
  const std::string tail = content.substr(content.size() - 10);
  const std::string copied = testing_support::ReadTextFile(Path("target"));
  // The parts are the 4 bytes of "head", the long copy, and ten bytes from each of the two failed
  // copies: 17825733 in all.
  EXPECT_EQ(copied.size(), 4 + content.size() - 100 + 2 * tail.size());
  EXPECT_TRUE(copied == "head" + content.substr(100) + tail + tail);

  platform::MappedView view;
  // With pages of 4096 bytes the mapping starts at 4096 and is 5001 bytes long; data() skips the
  // one leading byte.
  ASSERT_TRUE(source.Map(4097, 5000, view));  // an offset off the page boundary
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(view.data()), view.size()), content.substr(4097, 5000));
  // Written out whole, a mapped view gives the same bytes as the file.
  platform::MappedView whole;
  ASSERT_TRUE(source.Map(0, content.size(), whole));
  File copy;
  ASSERT_TRUE(copy.Open(Path("copy"), platform::GENERIC_WRITE, 0, Disposition::CreateNew));
  ASSERT_TRUE(copy.Write(whole.data(), whole.size()));
  EXPECT_EQ(testing_support::ReadTextFile(Path("copy")), content);
  // These bytes lie in the first chunk, whose pages were dropped during the write; touching them
  // reads the file again.
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(whole.data()), 8), content.substr(0, 8));  // still readable
  // Pages past the end of the file are refused rather than handed out.
  EXPECT_FALSE(source.Map(content.size() - 1, 2, view));
  EXPECT_EQ(platform::GetLastError(), platform::ERROR_HANDLE_EOF);
}

}  // namespace
