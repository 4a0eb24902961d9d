#include "installer/file_writers.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "testing/temp_machine.h"

namespace fs = std::filesystem;
using testing_support::ReadTextFile;
using testing_support::TempMachine;
using testing_support::WriteTextFile;

namespace {
CFileWriters::Data Bytes(const std::string& text) {
  auto bytes = std::make_shared<const std::vector<uint8_t>>(text.begin(), text.end());
  return CFileWriters::Data{bytes, bytes->data(), bytes->size()};
}
}  // namespace

// Results come back in the order the files were handed in, whatever thread wrote them and
// whichever failed.
TEST(FileWriters, TellsEachResultInOrder) {
  TempMachine machine;
  const std::string host = machine.Host("C:\\out");
  fs::create_directories(host);
  WriteTextFile(host + "/taken.txt", "kept");
  auto folder = std::make_shared<platform::OpenFolder>();
  ASSERT_TRUE(folder->Open("C:\\out"));

  CFileWriters writers(3);
  std::vector<std::string> names;
  for (int i = 0; i < 300; ++i) names.push_back("f" + std::to_string(i) + ".txt");
  names[150] = "taken.txt";
  names[200] = std::string(300, 'x');  // longer than a name may be
  for (const std::string& name : names) {
    writers.Submit(folder, name, Bytes(name));
  }
  EXPECT_EQ(writers.Pending(), names.size());
  for (size_t i = 0; i < names.size(); ++i) {
    SCOPED_TRACE(i);
    const CFileWriters::Result r = writers.TakeOldest();
    if (i == 150) {
      EXPECT_EQ(r.outcome, CFileWriters::Outcome::NotCreated);
      EXPECT_EQ(r.error, platform::ERROR_FILE_EXISTS);
    } else if (i == 200) {
      EXPECT_EQ(r.outcome, CFileWriters::Outcome::NotCreated);
      EXPECT_EQ(r.error, platform::ERROR_FILENAME_EXCED_RANGE);
    } else {
      ASSERT_EQ(r.outcome, CFileWriters::Outcome::Written);
      EXPECT_EQ(ReadTextFile(host + "/" + names[i]), names[i]);
    }
  }
  EXPECT_EQ(writers.Pending(), 0u);
  EXPECT_EQ(writers.PendingBytes(), 0u);
  EXPECT_EQ(ReadTextFile(host + "/taken.txt"), "kept");

  // Files handed in and never asked about are written all the same before the writers go.
  {
    CFileWriters last(2);
    last.Submit(folder, "late.txt", Bytes("late"));
  }
  EXPECT_EQ(ReadTextFile(host + "/late.txt"), "late");
}

// Each folder is in one writer's hands at a time; files of several folders, in runs and one by
// one, still all come back in order, and none is left waiting.
TEST(FileWriters, WritesSeveralFoldersInTurn) {
  TempMachine machine;
  std::vector<std::shared_ptr<platform::OpenFolder>> folders;
  for (int f = 0; f < 4; ++f) {
    fs::create_directories(machine.Host("C:\\out" + std::to_string(f)));
    folders.push_back(std::make_shared<platform::OpenFolder>());
    ASSERT_TRUE(folders.back()->Open("C:\\out" + std::to_string(f)));
  }
  CFileWriters writers(3);
  std::vector<std::pair<int, std::string>> files;  // folder, name
  for (int i = 0; i < 400; ++i) {
    const int f = i < 200 ? i / 50 : i % 4;  // runs of 50 in each folder, then one by one
    files.emplace_back(f, "f" + std::to_string(i) + ".txt");
    writers.Submit(folders[f], files.back().second, Bytes(files.back().second));
    if (i % 97 == 0) {
      ASSERT_EQ(writers.TakeOldest().outcome, CFileWriters::Outcome::Written);
    }
  }
  while (writers.Pending() > 0) {
    ASSERT_EQ(writers.TakeOldest().outcome, CFileWriters::Outcome::Written);
  }
  for (const auto& [f, name] : files)
    EXPECT_EQ(ReadTextFile(machine.Host("C:\\out" + std::to_string(f)) + "/" + name), name);
}
