// Several processes on one registry: concurrent writers, and a writer killed halfway.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <sstream>
#include <string>

#include "platform/registry.h"
#include "testing/temp_machine.h"

namespace platform {
namespace {

using testing_support::ReadTextFile;
using testing_support::RunCommand;
using testing_support::TempMachine;

constexpr const char* kKey = "SOFTWARE\\Concurrent";
constexpr const char* kWriterVariable = "GLAVEN_REGISTRY_WRITER";

// Started as a writer (GLAVEN_REGISTRY_WRITER=PREFIX:COUNT, COUNT 0 for "until killed"), this
// program writes the values PREFIX0, PREFIX1, ... into kKey of $GLAVEN_MACHINE and prints
// "written N" once value N is written. It does so from a test environment, which runs once
// main has started, and ends there.
class WriterEnvironment : public ::testing::Environment {
 public:
  void SetUp() override {
    const char* request = std::getenv(kWriterVariable);
    if (!request) return;
    std::string s = request;
    std::string prefix = s.substr(0, s.find(':'));
    long count = std::atol(s.substr(s.find(':') + 1).c_str());
    HKEY key = 0;
    if (RegCreateKeyEx(HKEY_LOCAL_MACHINE, kKey, 0, KEY_ALL_ACCESS, key, nullptr) != 0)
      std::exit(3);
    for (long i = 0; count == 0 ? i < 10000000 : i < count; ++i) {
      DWORD data = static_cast<DWORD>(i);
      if (RegSetValueEx(key, prefix + std::to_string(i), REG_DWORD, &data, sizeof data) != 0) {
        std::fprintf(stderr, "write %ld failed\n", i);
        std::exit(4);
      }
      std::printf("written %ld\n", i);
      std::fflush(stdout);
    }
    std::exit(0);
  }
};
[[maybe_unused]] ::testing::Environment* const kWriter =
    ::testing::AddGlobalTestEnvironment(new WriterEnvironment);

std::string Self() { return std::filesystem::read_symlink("/proc/self/exe").string(); }

HKEY OpenKey() {
  HKEY key = 0;
  EXPECT_EQ(RegOpenKeyEx(HKEY_LOCAL_MACHINE, kKey, KEY_READ, key), (LONG)ERROR_SUCCESS);
  return key;
}

DWORD ValueCount(HKEY key) {
  DWORD values = 0;
  EXPECT_EQ(RegQueryInfoKey(key, nullptr, &values), (LONG)ERROR_SUCCESS);
  return values;
}

bool HasValue(HKEY key, const std::string& name, DWORD expected) {
  DWORD data = 0, size = sizeof data, type = 0;
  return RegQueryValueEx(key, name, &type, &data, &size) == ERROR_SUCCESS && type == REG_DWORD &&
         data == expected;
}

TEST(RegistryProcesses, TwoWritersAtOnceLoseNothing) {
  TempMachine machine;
  std::string self = Self();
  std::string command = "GLAVEN_REGISTRY_WRITER=a:2000 '" + self + "' >/dev/null & p1=$!; " +
                        "GLAVEN_REGISTRY_WRITER=b:2000 '" + self + "' >/dev/null & p2=$!; " +
                        "wait $p1; r1=$?; wait $p2; r2=$?; exit $((r1 | r2))";
  std::string output;
  ASSERT_EQ(RunCommand(command, &output), 0) << output;
  HKEY key = OpenKey();
  EXPECT_EQ(ValueCount(key), 4000u);
  for (int i = 0; i < 2000; ++i) {
    ASSERT_TRUE(HasValue(key, "a" + std::to_string(i), static_cast<DWORD>(i))) << i;
    ASSERT_TRUE(HasValue(key, "b" + std::to_string(i), static_cast<DWORD>(i))) << i;
  }
}

// A handle keeps its listing between two indexes; a commit of another process in between is
// seen all the same.
TEST(RegistryProcesses, ListingSeesAnotherProcesssWrites) {
  TempMachine machine;
  HKEY writer = 0;
  ASSERT_EQ(RegCreateKeyEx(HKEY_LOCAL_MACHINE, kKey, 0, KEY_ALL_ACCESS, writer, nullptr),
            (LONG)ERROR_SUCCESS);
  DWORD one = 1;
  ASSERT_EQ(RegSetValueEx(writer, "own", REG_DWORD, &one, sizeof one), (LONG)ERROR_SUCCESS);
  HKEY key = OpenKey();
  std::string name;
  DWORD chars = 300;
  ASSERT_EQ(RegEnumValue(key, 0, name, chars, nullptr, nullptr, nullptr), (LONG)ERROR_SUCCESS);
  chars = 300;
  EXPECT_EQ(RegEnumValue(key, 1, name, chars, nullptr, nullptr, nullptr),
            (LONG)ERROR_NO_MORE_ITEMS);

  std::string output;
  ASSERT_EQ(RunCommand("GLAVEN_REGISTRY_WRITER=x:2 '" + Self() + "' >/dev/null", &output), 0)
      << output;
  chars = 300;
  ASSERT_EQ(RegEnumValue(key, 1, name, chars, nullptr, nullptr, nullptr), (LONG)ERROR_SUCCESS);
  EXPECT_EQ(name, "x0");
  ASSERT_EQ(RunCommand("'" + std::string(GLAVEN_BIN_DIR) + "/glaven-machine' reg delete 'HKLM\\" +
                           kKey + "' /v x0 /f >/dev/null",
                       &output),
            0)
      << output;
  chars = 300;
  ASSERT_EQ(RegEnumValue(key, 1, name, chars, nullptr, nullptr, nullptr), (LONG)ERROR_SUCCESS);
  EXPECT_EQ(name, "x1");
}

// A walk in a snapshot sees one state: another process's commit shows in the next snapshot,
// not in the one already taken; a write of its own ends the snapshot and is seen after it.
TEST(RegistryProcesses, SnapshotHoldsOneStateUntilItEnds) {
  TempMachine machine;
  HKEY writer = 0;
  ASSERT_EQ(RegCreateKeyEx(HKEY_LOCAL_MACHINE, kKey, 0, KEY_ALL_ACCESS, writer, nullptr),
            (LONG)ERROR_SUCCESS);
  DWORD one = 1;
  ASSERT_EQ(RegSetValueEx(writer, "own", REG_DWORD, &one, sizeof one), (LONG)ERROR_SUCCESS);
  std::string output;
  {
    const RegReadSnapshot snapshot;
    HKEY key = OpenKey();
    EXPECT_EQ(ValueCount(key), 1u);
    ASSERT_EQ(RunCommand("GLAVEN_REGISTRY_WRITER=x:2 '" + Self() + "' >/dev/null", &output), 0)
        << output;
    EXPECT_EQ(ValueCount(key), 1u);
    EXPECT_FALSE(HasValue(key, "x0", 0));
    std::string name;
    DWORD chars = 300;
    EXPECT_EQ(RegEnumValue(key, 1, name, chars, nullptr, nullptr, nullptr),
              (LONG)ERROR_NO_MORE_ITEMS);
    HKEY sub = 0;
    EXPECT_EQ(RegOpenKeyEx(HKEY_LOCAL_MACHINE, std::string(kKey) + "\\Later", KEY_READ, sub),
              (LONG)ERROR_FILE_NOT_FOUND);

    // Our own write: the state after it, the other process's values included.
    DWORD two = 2;
    ASSERT_EQ(RegSetValueEx(writer, "mine", REG_DWORD, &two, sizeof two), (LONG)ERROR_SUCCESS);
    EXPECT_EQ(ValueCount(key), 4u);
    EXPECT_TRUE(HasValue(key, "x1", 1));
    ASSERT_EQ(RunCommand("'" + std::string(GLAVEN_BIN_DIR) + "/glaven-machine' reg add 'HKLM\\" +
                             kKey + "\\Later' >/dev/null",
                         &output),
              0)
        << output;
    EXPECT_EQ(RegOpenKeyEx(HKEY_LOCAL_MACHINE, std::string(kKey) + "\\Later", KEY_READ, sub),
              (LONG)ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(RegCloseKey(key), (LONG)ERROR_SUCCESS);
  }
  HKEY sub = 0;
  EXPECT_EQ(RegOpenKeyEx(HKEY_LOCAL_MACHINE, std::string(kKey) + "\\Later", KEY_READ, sub),
            (LONG)ERROR_SUCCESS);
  RegCloseKey(sub);
  RegCloseKey(writer);
}

TEST(RegistryProcesses, KilledWriterKeepsEveryReportedValue) {
  TempMachine machine;
  std::string log = machine.dir() + "/written.txt";
  std::string command = ": > '" + log + "'; GLAVEN_REGISTRY_WRITER=k:0 '" + Self() + "' > '" + log +
                        "' & p=$!; " + "n=0; while [ \"$(grep -c written '" + log +
                        "')\" -lt 500 ] && [ $n -lt 3000 ]; do " +
                        "sleep 0.01; n=$((n + 1)); done; " + "kill -9 $p; wait $p; exit 0";
  std::string output;
  ASSERT_EQ(RunCommand(command, &output), 0) << output;

  // Only whole lines were reported; the value after the last may or may not have landed.
  std::string text = ReadTextFile(log);
  text.erase(text.find_last_of('\n') + 1);
  std::istringstream lines(text);
  std::string line;
  long reported = 0;
  while (std::getline(lines, line)) {
    if (line.rfind("written ", 0) != 0) continue;  // the test framework's own greeting
    ASSERT_EQ(line, "written " + std::to_string(reported));
    ++reported;
  }
  ASSERT_GE(reported, 500);

  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open((machine.root() + "/registry.db").c_str(), &db), SQLITE_OK);
  sqlite3_stmt* check = nullptr;
  ASSERT_EQ(sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &check, nullptr), SQLITE_OK);
  ASSERT_EQ(sqlite3_step(check), SQLITE_ROW);
  EXPECT_STREQ(reinterpret_cast<const char*>(sqlite3_column_text(check, 0)), "ok");
  sqlite3_finalize(check);
  sqlite3_close(db);

  HKEY key = OpenKey();
  EXPECT_GE(ValueCount(key), static_cast<DWORD>(reported));
  for (long i = 0; i < reported; ++i)
    ASSERT_TRUE(HasValue(key, "k" + std::to_string(i), static_cast<DWORD>(i))) << i;
}

}  // namespace
}  // namespace platform
