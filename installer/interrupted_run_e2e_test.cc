// GlavenSetup -silent killed at points of its own progress (the Nth row of its log, or the Nth
// file it renames to an "_old" name), fresh and as an update, with and without -norestart; then
// run again (after the restart that a refusal asks for) until it ends. Files, registry and log
// must be those of a run that was never killed.
#include <atomic>
#include <chrono>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/device.h"
#include "platform/shell.h"
#include "platform/text.h"
#include "testing/shell_quote.h"
#include "testing/temp_folder.h"
#include "testing/served_device.h"
#include "testing/temp_machine.h"
#include "testing/test_installers.h"
#include "testing/watched_program.h"

namespace fs = std::filesystem;
using testing_support::BuildTestInstaller;
using testing_support::CopyExampleConfig;
using testing_support::MakeTestKeys;
using testing_support::ServedDevice;
using testing_support::Quote;
using testing_support::ReadTextFile;
using testing_support::RunCommand;
using testing_support::WriteTextFile;

namespace {

const std::string kLog = "C:\\WINDOWS\\Temp\\ZentorInstallLog.txt";
const std::string kUserTemp = "C:\\Documents and Settings\\Administrator\\Local Settings\\Temp";
const std::string kRunHeader = "=== GlavenSetup 1.05.1025: ";
const std::string kRefusal =
    "A restart of the computer is still due from an earlier installation of Glaven. Restart the "
    "computer, then run setup again.";
constexpr int kRestartDueStatus = 3010 & 0xFF;


std::vector<std::string> SplitRows(const std::string& text) {
  std::vector<std::string> rows;
  size_t start = 0;
  for (size_t at; (at = text.find("\r\n", start)) != std::string::npos; start = at + 2)
    rows.push_back(text.substr(start, at - start));
  if (start < text.size()) rows.push_back(text.substr(start) + "<no line end>");
  return rows;
}

// The rows of each run of the log, its header row left out.
std::vector<std::vector<std::string>> LoggedRuns(const std::string& hostLog) {
  std::vector<std::vector<std::string>> runs;
  for (const std::string& row : SplitRows(ReadTextFile(hostLog))) {
    if (row.rfind(kRunHeader, 0) == 0)
      runs.emplace_back();
    else if (!runs.empty())
      runs.back().push_back(row);
  }
  return runs;
}

struct Outcome {
  int status = -1;
  std::map<std::string, std::string> files;  // below C:, the log and the user's temp left out
  std::string registry;                      // HKLM and HKCU as exported
  std::vector<std::vector<std::string>> runs;
};

struct Case {
  std::string name;
  bool update;
  std::string options;
  size_t row;        // killed once its log holds this many of its rows, header included,
  size_t oldRename;  // or (when not 0) once it has renamed this many files to "_old" names
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

class InterruptedRunTest : public testing::TestWithParam<Case> {
 public:
  // The example product, built once: the fresh installer and an update with a new GlavenUI.exe.
  static void SetUpTestSuite() {
    static const std::string path = std::string(GLAVEN_BIN_DIR) + ":" + std::getenv("PATH");
    setenv("PATH", path.c_str(), 1);
    folder_ = testing_support::MakeTempFolder();
    testing_support::TempMachine machine;
    const std::string config = folder_ + "/config";
    CopyExampleConfig(config);
    ASSERT_EQ(MakeTestKeys(config), 0);
    const auto build = [&](const std::string& name) {
      std::string out;
      ASSERT_EQ(BuildTestInstaller(config, folder_ + "/" + name, &out), 0) << out;
    };
    build("setup");
    WriteTextFile(config + "/files/GlavenUI.exe", "GlavenUI, the new one");
    build("update");
    setenv("GLAVEN_COMDLL_MARK", (folder_ + "/registered.txt").c_str(), 1);
  }
  static void TearDownTestSuite() { testing_support::RemoveTempFolder(folder_); }

  static std::string Installer(bool update) {
    return folder_ + (update ? "/update.exe" : "/setup.exe");
  }
  static std::vector<std::string> Args(const Case& c) {
    std::vector<std::string> args = {Installer(c.update)};
    for (size_t at = 0; at < c.options.size();) {
      const size_t end = std::min(c.options.find(' ', at), c.options.size());
      args.push_back(c.options.substr(at, end - at));
      at = end + 1;
    }
    return args;
  }

  // The machine as the run finds it: fresh, or with the product installed and running.
  void Prepare(const Case& c) {
    if (!c.update) return;
    std::string out;
    ASSERT_EQ(RunCommand(Quote(Installer(false)) + " -silent", &out), 0) << out;
    device_ = std::make_unique<ServedDevice>("Glaven 1.05.1017");
  }

  int RunToEnd(const Case& c) {
    testing_support::WatchedProgram program(Args(c), folder_ + "/out.txt");
    return program.Wait();
  }

  // Runs until the run ends as it would have: a refusal for a restart still due is followed by
  // the restart; -norestart leaves the restart to this test, which then does it.
  Outcome Finish(const Case& c) {
    Outcome outcome;
    const std::string log = machine_->Host(kLog);
    for (int attempt = 0; attempt < 3; ++attempt) {
      outcome.status = RunToEnd(c);
      const auto runs = LoggedRuns(log);
      if (outcome.status != kRestartDueStatus || runs.empty() ||
          runs.back() != std::vector<std::string>{kRefusal})
        break;
      EXPECT_EQ(RunCommand("glaven-machine reboot >/dev/null"), 0);
    }
    if (c.options.find("-norestart") != std::string::npos) {
      EXPECT_EQ(RunCommand("glaven-machine reboot >/dev/null"), 0);
    }
    outcome.runs = LoggedRuns(log);
    const fs::path drive = machine_->Host("C:\\");
    const fs::path skipped[] = {machine_->Host(kLog), machine_->Host(kUserTemp)};
    for (auto it = fs::recursive_directory_iterator(drive); it != fs::recursive_directory_iterator();
         ++it) {
      if (it->path() == skipped[0] || it->path() == skipped[1]) {
        if (it->is_directory()) it.disable_recursion_pending();
        continue;
      }
      const std::string relative = fs::relative(it->path(), drive).string();
      if (it->is_directory()) {
        outcome.files[relative] = "<folder>";
      } else if (it->path().extension() == ".lnk") {
        // Its bytes hold the target's times; what it says is what counts.
        std::string target, description;
        platform::ReadShellLink(HostToWindows(relative), target, description);
        outcome.files[relative] = "link to " + target + ": " + description;
      } else {
        outcome.files[relative] = ReadTextFile(it->path().string());
      }
    }
    for (const char* root : {"HKLM", "HKCU"}) {
      const std::string file = folder_ + "/registry.reg";
      EXPECT_EQ(RunCommand(std::string("glaven-machine reg export ") + root + " " + Quote(file) +
                           " /y >/dev/null"),
                0);
      outcome.registry += ReadTextFile(file);
    }
    return outcome;
  }

  static std::string HostToWindows(const std::string& relative) {
    std::string path = "C:\\" + relative;
    for (char& ch : path)
      if (ch == '/') ch = '\\';
    return path;
  }

  // What a run that is never killed leaves, once per kind of run.
  const Outcome& Uninterrupted(const Case& c) {
    static std::map<std::string, Outcome> outcomes;
    const std::string key = std::to_string(c.update) + c.options;
    auto found = outcomes.find(key);
    if (found != outcomes.end()) return found->second;
    Outcome outcome;
    {
      testing_support::TempMachine machine;
      machine_ = &machine;
      Prepare(c);
      outcome = Finish(c);
      device_.reset();
      machine_ = nullptr;
    }
    return outcomes[key] = outcome;
  }

  static std::string folder_;
  testing_support::TempMachine* machine_ = nullptr;
  std::unique_ptr<ServedDevice> device_;
};

std::string InterruptedRunTest::folder_;

TEST_P(InterruptedRunTest, RunAgainLeavesWhatARunNeverKilledLeaves) {
  const Case& c = GetParam();
  const Outcome& expected = Uninterrupted(c);
  ASSERT_FALSE(expected.runs.empty());
  const std::vector<std::string>& rows = expected.runs.back();
  ASSERT_LT(c.row, rows.size() + 1) << "the kill point lies past the end of the run";

  testing_support::TempMachine machine;
  machine_ = &machine;
  Prepare(c);
  const size_t runsBefore = LoggedRuns(machine.Host(kLog)).size();
  const size_t before = testing_support::CountLines(machine.Host(kLog));
  size_t rowsKilled = 0;  // the killed run's rows, header included, when known
  {
    // The brake holds the run at that point until the kill.
    const char* asan = std::getenv("ASAN_OPTIONS");
    testing_support::WatchedProgram program(
        Args(c), folder_ + "/out.txt",
        {"LD_PRELOAD=" GLAVEN_FIXTURE_DIR "/progress_brake.so",
         c.oldRename ? "GLAVEN_TEST_STOP_AFTER_OLD_RENAMES=" + std::to_string(c.oldRename)
                     : "GLAVEN_TEST_STOP_AFTER_ROWS=" + std::to_string(c.row),
         std::string("ASAN_OPTIONS=") + (asan ? asan : "") + ":verify_asan_link_order=0"});
    if (c.oldRename) {
      ASSERT_TRUE(program.WaitUntilStopped()) << "the run ended before its rename " << c.oldRename;
    } else {
      ASSERT_TRUE(program.WaitForLines(machine.Host(kLog), before + c.row))
          << "the run ended before its row " << c.row;
      rowsKilled = c.row;
    }
    program.Kill();
  }
  const Outcome outcome = Finish(c);
  device_.reset();
  machine_ = nullptr;

  EXPECT_EQ(outcome.status, expected.status);
  EXPECT_EQ(outcome.files, expected.files);
  EXPECT_EQ(outcome.registry, expected.registry);
  // The killed run's rows as far as it came, refusals while the restart was due, then the run
  // that ended: row for row the one never killed.
  // An update killed after its first rows has moved files aside for a restart: the next run is
  // refused until that restart.
  ASSERT_EQ(outcome.runs.size(), runsBefore + (c.update ? 3 : 2))
      << testing::PrintToString(outcome.runs);
  const std::vector<std::string>& killed = outcome.runs[runsBefore];
  if (rowsKilled) {
    ASSERT_EQ(killed.size() + 1, rowsKilled) << testing::PrintToString(outcome.runs);
  }
  ASSERT_LT(killed.size(), rows.size());
  EXPECT_EQ(killed, std::vector<std::string>(rows.begin(), rows.begin() + killed.size()));
  for (size_t i = runsBefore + 1; i + 1 < outcome.runs.size(); ++i)
    EXPECT_EQ(outcome.runs[i], std::vector<std::string>{kRefusal});
  EXPECT_EQ(outcome.runs.back(), rows);
}

std::vector<Case> Cases() {
  std::vector<Case> cases;
  struct Kind {
    const char* name;
    bool update;
    std::vector<size_t> rows;
    std::vector<size_t> oldRenames;
  };
  // Rows: in the first pass, while the shortcuts are made, in the second pass, and (fresh)
  // while the filter driver is installed. Renames: right after an update has moved its first
  // file aside, and one later in the first pass.
  const Kind kinds[] = {{"Fresh", false, {3, 9, 15, 28}, {}},
                        {"Update", true, {3, 9, 16}, {1, 6}}};
  for (const Kind& kind : kinds) {
    for (const char* options : {"-silent", "-silent -norestart"}) {
      const std::string name =
          std::string(kind.name) + (std::string(options).size() > 8 ? "NoRestart" : "");
      for (size_t row : kind.rows)
        cases.push_back({name + "AtRow" + std::to_string(row), kind.update, options, row, 0});
      for (size_t rename : kind.oldRenames)
        cases.push_back(
            {name + "AtOldRename" + std::to_string(rename), kind.update, options, 0, rename});
    }
  }
  return cases;
}

INSTANTIATE_TEST_SUITE_P(Kills, InterruptedRunTest, testing::ValuesIn(Cases()),
                         [](const testing::TestParamInfo<Case>& info) { return info.param.name; });

}  // namespace
