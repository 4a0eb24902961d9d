// Named objects across processes: a killed holder leaves nothing behind, and of several
// processes that create one name at the same moment exactly one makes it.
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "platform/objects.h"
#include "testing/temp_machine.h"

namespace fs = std::filesystem;
using testing_support::ProgramPath;
using testing_support::ReadTextFile;
using testing_support::RunCommand;

namespace {

std::string Holder() { return "'" + ProgramPath("named_object_holder") + "'"; }

// Starts a holder in the background, lets a second process look at the name while it is held,
// kills the holder and looks again.
std::string KillHolderScript(const std::string& kind, const std::string& name,
                             const std::string& ready, const std::string& holdOptions) {
  return Holder() + " hold " + kind + " '" + name + "' '" + ready + "' " + holdOptions +
         " >/dev/null 2>&1 & p=$!; "
         "for i in $(seq 1000); do [ -e '" + ready + "' ] && break; sleep 0.01; done; " +
         Holder() + " create " + kind + " '" + name + "'; "
         "kill -9 $p; wait $p 2>/dev/null; " +
         Holder() + " create " + kind + " '" + name + "'";
}

TEST(NamedObjectsAcrossProcesses, KilledHolderLeavesNoStaleObject) {
  testing_support::TempMachine machine;
  struct Case {
    const char* kind;
    const char* holdOptions;
    const char* whileHeld;
    const char* afterKill;
  };
  const Case cases[] = {
      {"mutex", "", "already existed", "did not exist"},
      {"event", "--set", "already existed signalled", "did not exist clear"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    const std::string ready = machine.dir() + "/ready." + c.kind;
    std::string output;
    ASSERT_EQ(RunCommand(KillHolderScript(c.kind, "Q7Setup-{BD96C3D5}", ready, c.holdOptions),
                         &output),
              0)
        << output;
    EXPECT_EQ(output, std::string(c.whileHeld) + "\n" + c.afterKill + "\n");
    // And this process, too, finds the name free at once.
    platform::NamedObject object;
    bool existed = true;
    if (std::string(c.kind) == "mutex") {
      ASSERT_TRUE(platform::CreateMutex("Q7Setup-{BD96C3D5}", object, existed));
      EXPECT_FALSE(existed);
    } else {
      EXPECT_FALSE(platform::OpenEvent("Q7Setup-{BD96C3D5}", object));
      EXPECT_EQ(platform::GetLastError(), platform::ERROR_FILE_NOT_FOUND);
    }
  }
}

bool WaitForFiles(const fs::path& folder, const std::string& prefix, int count) {
  for (int i = 0; i < 3000; ++i) {
    int found = 0;
    for (int n = 0; n < count; ++n)
      if (fs::exists(folder / (prefix + std::to_string(n)))) ++found;
    if (found == count) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return false;
}

TEST(NamedObjectsAcrossProcesses, ExactlyOneOfSimultaneousCreatorsMakesTheMutex) {
  testing_support::TempMachine machine;
  constexpr int kCreators = 8;
  const fs::path folder = machine.dir();
  std::vector<std::thread> creators;
  std::vector<int> exitCodes(kCreators, -1);
  for (int n = 0; n < kCreators; ++n) {
    creators.emplace_back([&, n] {
      exitCodes[n] = RunCommand(Holder() + " race 'Q7Setup-race' '" + folder.string() + "' " +
                                std::to_string(n));
    });
  }
  // All are started and waiting; then they go at once and hold until all have answered.
  const bool ready = WaitForFiles(folder, "ready.", kCreators);
  testing_support::WriteTextFile((folder / "go").string(), "");
  const bool answered = WaitForFiles(folder, "result.", kCreators);
  testing_support::WriteTextFile((folder / "release").string(), "");
  for (std::thread& t : creators) t.join();
  ASSERT_TRUE(ready);
  ASSERT_TRUE(answered);

  int made = 0;
  int found = 0;
  for (int n = 0; n < kCreators; ++n) {
    EXPECT_EQ(exitCodes[n], 0);
    const std::string result = ReadTextFile((folder / ("result." + std::to_string(n))).string());
    if (result == "did not exist\n") ++made;
    if (result == "already existed\n") ++found;
  }
  EXPECT_EQ(made, 1);
  EXPECT_EQ(found, kCreators - 1);
}

}  // namespace
