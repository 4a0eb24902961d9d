// Named mutexes and events within one process: lifetime of a name, event state, kinds, names.
#include "platform/objects.h"

#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "testing/temp_machine.h"

namespace fs = std::filesystem;
using platform::NamedObject;

namespace {

TEST(NamedObjects, MutexNameLivesAsLongAsAHolder) {
  testing_support::TempMachine machine;
  NamedObject first, second;
  // Starts as the opposite of what is expected, so the check below passes only if the call writes
  // it.
  bool existed = true;
  ASSERT_TRUE(platform::CreateMutex("Q7Setup-{BD96C3D5-2D35-43a5-97C4-FBDB39802CDC}", first, existed));
  EXPECT_FALSE(existed);
  EXPECT_EQ(platform::GetLastError(), platform::ERROR_SUCCESS);

  // A flock belongs to the open file description, not to the process, so a second open here meets
  // the first hold just as another process would.
  ASSERT_TRUE(platform::CreateMutex("Q7Setup-{BD96C3D5-2D35-43a5-97C4-FBDB39802CDC}", second, existed));
  EXPECT_TRUE(existed);
  EXPECT_EQ(platform::GetLastError(), platform::ERROR_ALREADY_EXISTS);

  // The name stays while one handle is open, and goes with the last.
  first.Close();
  NamedObject third;
  // The second handle still has its shared lock, which is enough to make the exclusive attempt in
  // Hold fail.
  ASSERT_TRUE(platform::CreateMutex("Q7Setup-{BD96C3D5-2D35-43a5-97C4-FBDB39802CDC}", third, existed));
  EXPECT_TRUE(existed);
  second.Close();
  third.Close();
  // The file is still in objects/, since closing does not delete it. With no lock left on it, Hold
  // counts the name as new and rewrites the content.
  ASSERT_TRUE(platform::CreateMutex("Q7Setup-{BD96C3D5-2D35-43a5-97C4-FBDB39802CDC}", first, existed));
  EXPECT_FALSE(existed);
}

TEST(NamedObjects, EventStateIsSharedAndEndsWithTheName) {
  testing_support::TempMachine machine;
  NamedObject missing;
  // No file exists yet, so the open itself fails with ENOENT. The same check near the end of this
  // test gets its error in another way.
  EXPECT_FALSE(platform::OpenEvent("GLAVEN_CANCEL_INSTALL_EVENT", missing));
  EXPECT_EQ(platform::GetLastError(), platform::ERROR_FILE_NOT_FOUND);
  EXPECT_FALSE(missing.IsOpen());

  NamedObject created, opened;
  bool existed = true;
  ASSERT_TRUE(platform::CreateEvent("GLAVEN_CANCEL_INSTALL_EVENT", false, created, existed));
  EXPECT_FALSE(existed);
  EXPECT_FALSE(created.IsSignalled());

  ASSERT_TRUE(platform::OpenEvent("GLAVEN_CANCEL_INSTALL_EVENT", opened));
  ASSERT_TRUE(opened.Set());
  EXPECT_TRUE(created.IsSignalled());  // manual reset: stays set for every handle
  EXPECT_TRUE(created.IsSignalled());

  // Creating an existing event keeps its state, whatever initial state is asked for.
  NamedObject again;
  ASSERT_TRUE(platform::CreateEvent("GLAVEN_CANCEL_INSTALL_EVENT", false, again, existed));
  EXPECT_TRUE(existed);
  EXPECT_TRUE(again.IsSignalled());
  ASSERT_TRUE(again.Reset());
  EXPECT_FALSE(opened.IsSignalled());
  // Set once more so that the file left behind says signalled when the last handle closes; the
  // checks below then prove that this stale byte is ignored.
  ASSERT_TRUE(opened.Set());

  // When the last handle closes, the signalled state goes with the name.
  created.Close();
  opened.Close();
  again.Close();
  // Now the file exists, but the exclusive lock succeeds, which tells Hold that nobody holds the
  // name.
  EXPECT_FALSE(platform::OpenEvent("GLAVEN_CANCEL_INSTALL_EVENT", missing));
  EXPECT_EQ(platform::GetLastError(), platform::ERROR_FILE_NOT_FOUND);
  ASSERT_TRUE(platform::CreateEvent("GLAVEN_CANCEL_INSTALL_EVENT", false, created, existed));
  EXPECT_FALSE(existed);
  EXPECT_FALSE(created.IsSignalled());

  NamedObject initiallySet;
  // The initial state is written only by the call that makes the name, so this needs a name not
  // used before.
  ASSERT_TRUE(platform::CreateEvent("other", true, initiallySet, existed));
  EXPECT_TRUE(initiallySet.IsSignalled());
}

TEST(NamedObjects, MovedHandleKeepsTheName) {
  testing_support::TempMachine machine;
  NamedObject original;
  bool existed = true;
  ASSERT_TRUE(platform::CreateMutex("moved", original, existed));
  // The move hands over the descriptor, and the lock with it, and leaves -1 behind. If the lock
  // were dropped on the way, the probe below would find the name free.
  NamedObject moved = std::move(original);
  EXPECT_FALSE(original.IsOpen());
  NamedObject probe;
  ASSERT_TRUE(platform::CreateMutex("moved", probe, existed));
  EXPECT_TRUE(existed);
}

TEST(NamedObjects, KindsDoNotMix) {
  testing_support::TempMachine machine;
  NamedObject mutex, event, probe;
  bool existed = false;
  ASSERT_TRUE(platform::CreateMutex("shared name", mutex, existed));
  // The exclusive lock is refused because the mutex is held; then the first byte of the file reads
  // 'M' where 'E' is wanted.
  EXPECT_FALSE(platform::CreateEvent("shared name", false, probe, existed));
  EXPECT_EQ(platform::GetLastError(), platform::ERROR_INVALID_HANDLE);
  EXPECT_FALSE(platform::OpenEvent("shared name", probe));
  EXPECT_EQ(platform::GetLastError(), platform::ERROR_INVALID_HANDLE);
  // Set reads the kind from the file, so an open mutex handle gets the same code as the event
  // below that was never opened.
  EXPECT_FALSE(mutex.Set());
  EXPECT_EQ(platform::GetLastError(), platform::ERROR_INVALID_HANDLE);

  EXPECT_FALSE(event.Set());  // never opened
  EXPECT_EQ(platform::GetLastError(), platform::ERROR_INVALID_HANDLE);
}

TEST(NamedObjects, NamesStayInsideTheObjectsFolder) {
  testing_support::TempMachine machine;
  const fs::path objects = fs::path(machine.root()) / "objects";
  struct Case {
    const char* name;
    const char* sameAs;  // another spelling of the same object, or null
  };
  // The names try to climb out, add a folder or hit the guard file. "Local\..\..\x" loses its
  // prefix and becomes "%2E%2E%5C%2E%2E%5Cx"; ".guard" becomes "%2Eguard", apart from the real
  // .guard that Hold locks.
  const Case cases[] = {
      {"..", nullptr},
      {"../../escape", nullptr},
      {"a/b", nullptr},
      {"Local\\..\\..\\x", nullptr},
      {"Global\\Shared", "Shared"},
      {"Local\\Session", "Session"},
      {".guard", nullptr},
      {"CaseMatters", nullptr},
  };
  // Keeps every name held to the end of the test, so two names that fell on one file would show up
  // as already existing. Growing the vector moves the handles, which keeps their locks.
  std::vector<NamedObject> held;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    held.emplace_back();
    bool existed = true;
    ASSERT_TRUE(platform::CreateMutex(c.name, held.back(), existed));
    EXPECT_FALSE(existed);
    if (c.sameAs) {
      NamedObject other;
      ASSERT_TRUE(platform::CreateMutex(c.sameAs, other, existed));
      EXPECT_TRUE(existed);
    }
  }
  NamedObject lower;
  bool existed = true;
  // "CaseMatters" is still held in the vector, so a match that ignored case would report it here.
  ASSERT_TRUE(platform::CreateMutex("casematters", lower, existed));
  EXPECT_FALSE(existed);  // object names compare with letter case

  // Nothing was made outside objects/, and objects/ holds plain files only.
  for (const auto& entry : fs::directory_iterator(objects))
    EXPECT_TRUE(entry.is_regular_file()) << entry.path();
  // Taken literally from objects/, "../../escape" would climb past the root into the folder above
  // it, so both levels are checked.
  EXPECT_FALSE(fs::exists(fs::path(machine.root()) / "escape"));
  EXPECT_FALSE(fs::exists(fs::path(machine.dir()) / "escape"));
}

TEST(NamedObjects, BadNamesAreRefused) {
  testing_support::TempMachine machine;
  NamedObject object;
  bool existed = false;
  EXPECT_FALSE(platform::CreateMutex("", object, existed));
  EXPECT_EQ(platform::GetLastError(), platform::ERROR_INVALID_NAME);
  // MAX_PATH is 260 and Hold refuses only what is longer, so 261 is the first length to fail; each
  // "x" is one UTF-16 unit.
  EXPECT_FALSE(platform::CreateMutex(std::string(261, 'x'), object, existed));
  EXPECT_EQ(platform::GetLastError(), platform::ERROR_FILENAME_EXCED_RANGE);

  // The longest name Windows takes works, and is told apart from a name one letter shorter.
  NamedObject longest, shorter;
  // Both names exceed 200 bytes and are cut to the same 183 letters, so only the hash of the full
  // name keeps their files apart.
  ASSERT_TRUE(platform::CreateMutex(std::string(260, 'x'), longest, existed));
  EXPECT_FALSE(existed);
  ASSERT_TRUE(platform::CreateMutex(std::string(259, 'x'), shorter, existed));
  EXPECT_FALSE(existed);
}

}  // namespace
