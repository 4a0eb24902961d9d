/*
 * Puts real files in the way of COldFiles::MoveAside on a temporary machine, one table row at a
 * time, then checks the name it chose, the contents left on disk and the deletions recorded for
 * the restart. A guard object saves the restart's list first and writes it back at the end;
 * declared after the machine, it is destroyed before it. Rows share that list, so entries of
 * earlier rows are still in it when a later row reads it.
 */
#include "installer/old_files.h"

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "installer/pending_restart.h"
#include "platform/files.h"
#include "platform/registry.h"
#include "testing/temp_machine.h"

namespace fs = std::filesystem;
using testing_support::ReadTextFile;
using testing_support::WriteTextFile;

namespace {

// The restart's list as it was before the test, put back after it: on Windows it is the
// system's own.
class KeptPendingOperations {
 public:
  KeptPendingOperations() {
    platform::RegKey key;
    if (platform::RegOpenKeyEx(platform::HKEY_LOCAL_MACHINE, kSessionManagerKey,
                               platform::KEY_QUERY_VALUE, key.Receive()) != platform::ERROR_SUCCESS)
      return;
    // Without a buffer the query only reports the size. A value that does not exist ends here with
    // had_ still false, which makes the destructor delete whatever the test has added.
    platform::DWORD size = 0;
    if (platform::RegQueryValueEx(key.Get(), kPendingOperationsValue, &type_, nullptr, &size) !=
        platform::ERROR_SUCCESS)
      return;
    data_.resize(size);
    had_ = platform::RegQueryValueEx(key.Get(), kPendingOperationsValue, &type_, data_.data(),
                                     &size) == platform::ERROR_SUCCESS;
    // The second query sets size to the bytes it delivered, so the buffer is cut to exactly what
    // gets written back.
    data_.resize(size);
  }
  ~KeptPendingOperations() {
    platform::RegKey key;
    if (platform::RegOpenKeyEx(platform::HKEY_LOCAL_MACHINE, kSessionManagerKey,
                               platform::KEY_SET_VALUE, key.Receive()) != platform::ERROR_SUCCESS)
      return;
    if (had_)
      platform::RegSetValueEx(key.Get(), kPendingOperationsValue, type_, data_.data(),
                              static_cast<platform::DWORD>(data_.size()));
    else
      platform::RegDeleteValue(key.Get(), kPendingOperationsValue);
  }

 private:
  bool had_ = false;
  platform::DWORD type_ = 0;
  std::vector<uint8_t> data_;
};

// Whatever holds the "_old" name, the file goes aside and every name it or an earlier file
// holds is deleted by the restart; a file the system refuses to delete makes way for the next
// free name.
TEST(OldFiles, MovesAsideWhateverHoldsTheOldName) {
  testing_support::TempMachine machine;
  KeptPendingOperations kept;
#ifdef _WIN32
  const std::string folder = machine.dir() + "\\Q7";
#else
  const std::string folder = "C:\\Q7";
#endif
  const std::string file = folder + "\\file.txt";
  struct Earlier {
    std::string suffix;
    bool readOnly;
  };
  struct Case {
    std::string name;
    std::vector<Earlier> earlier;
    std::string movedTo;                  // suffix
    std::vector<std::string> deletions;  // suffixes recorded for the restart, at the least
  };
  // In the last row "_old" and "_old2" refuse deletion, so each is recorded and passed over;
  // "_old3" is deleted, recorded and then taken by the file.
  const std::vector<Case> cases = {
      {"nothing in the way", {}, "_old", {"_old"}},
      {"an old file that can be deleted", {{"_old", false}}, "_old", {"_old"}},
      {"an old file that cannot", {{"_old", true}}, "_old2", {"_old", "_old2"}},
      {"two that cannot, one that can",
       {{"_old", true}, {"_old2", true}, {"_old3", false}},
       "_old3",
       {"_old", "_old2", "_old3"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(machine.Host(folder));
    fs::create_directories(machine.Host(folder));
    WriteTextFile(machine.Host(file), "current");
    for (const Earlier& e : c.earlier) {
      WriteTextFile(machine.Host(file + e.suffix), "earlier");
      if (e.readOnly) {
        ASSERT_TRUE(platform::SetFileAttributes(file + e.suffix, platform::FILE_ATTRIBUTE_READONLY));
      }
    }
    // A new object for each row: one that remembered "_old" from the row before would skip
    // recording it again.
    COldFiles oldFiles;
    std::string movedTo;
    ASSERT_TRUE(oldFiles.MoveAside(file, &movedTo));
    EXPECT_EQ(movedTo, file + c.movedTo);
    EXPECT_FALSE(fs::exists(machine.Host(file)));
    EXPECT_EQ(ReadTextFile(machine.Host(movedTo)), "current");
    for (const Earlier& e : c.earlier) {
      if (e.readOnly) {
        EXPECT_EQ(ReadTextFile(machine.Host(file + e.suffix)), "earlier");
      }
    }
    const std::vector<std::string> pending = ReadPendingOperationPaths();
    for (const std::string& suffix : c.deletions) {
      bool recorded = false;
      for (const std::string& path : pending)
        recorded = recorded || IsPendingPathInside(path, file + suffix);
      EXPECT_TRUE(recorded) << suffix;
    }
    // Read-only files could resist the removal of the folder.
    for (const Earlier& e : c.earlier)
      platform::SetFileAttributes(file + e.suffix, platform::FILE_ATTRIBUTE_NORMAL);
  }
}

}  // namespace
