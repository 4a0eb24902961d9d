// GlavenSetup -silent, run as a process against a fresh machine image, installing the example
// product built with glaven-pack.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/device.h"
#include "platform/text.h"
#include "testing/example_log.h"
#include "testing/shell_quote.h"
#include "testing/served_device.h"
#include "testing/temp_machine.h"
#include "testing/test_installers.h"

namespace fs = std::filesystem;
using testing_support::BuildTestInstaller;
using testing_support::CopyExampleConfig;
using testing_support::MakeTestKeys;
using testing_support::ServedDevice;
using testing::ElementsAreArray;
using testing::HasSubstr;
using testing::Not;
using testing_support::Quote;
using testing_support::ReadTextFile;
using testing_support::RunCommand;
using testing_support::WriteTextFile;

namespace {

const std::string kInstall = "C:\\Program Files\\Vorantis\\Q7";
const std::string kStartMenu = "C:\\Documents and Settings\\All Users\\Start Menu\\Programs";
const std::string kLog = "C:\\WINDOWS\\Temp\\ZentorInstallLog.txt";
const std::string kAppData = "C:\\Documents and Settings\\Administrator\\Application Data";
const std::string kSuccess = "*** Glaven SETUP COMPLETED SUCCESSFULLY ***";
const std::string kFailed = "Glaven SETUP FAILED";
const std::string kUninstalled = "Uninstall completed!!!";
// The row that starts each run's part of the log, up to the mode.
const std::string kRunHeader = "=== GlavenSetup 1.05.1025: ";
const std::string kRestartDueRow =
    "Restart required: restart the computer to finish the installation";
const std::string kRestartDueMessage =
    "A restart of the computer is still due from an earlier installation of Glaven. Restart the "
    "computer, then run setup again.";
// What a POSIX exit status keeps of the exit code 3010 (its low eight bits).
constexpr int kRestartDueStatus = 3010 & 0xFF;

std::string Extracted(const std::string& path) { return "Extracted file \"" + path + "\""; }
// Text behind the last line end is kept but marked, so a log that breaks off in the middle of a
// row cannot pass for a complete one: "a\r\nb" split at "\r\n" gives "a" and "b<no line end>". A
// text that closes with a line end yields no extra empty line, and an empty text yields no lines.
std::vector<std::string> SplitLines(const std::string& text, const std::string& end) {
  std::vector<std::string> lines;
  size_t start = 0;
  for (size_t at; (at = text.find(end, start)) != std::string::npos; start = at + end.size())
    lines.push_back(text.substr(start, at - start));
  if (start < text.size()) lines.push_back(text.substr(start) + "<no line end>");
  return lines;
}


class SilentInstallTest : public ::testing::Test {
 public:
  // The example's configuration folder with the stand-ins of the test tree.
  void PrepareConfig(const std::string& filterInstaller = "NDISInst.exe", bool withDll = true) {
    CopyExampleConfig(config_, filterInstaller, withDll);
    ASSERT_EQ(MakeTestKeys(config_), 0);
  }

  std::string BuildInstaller(const std::string& name = "setup") {
    std::string out;
    EXPECT_EQ(BuildTestInstaller(config_, dir_ + "/" + name, &out), 0) << out;
    return dir_ + "/" + name + ".exe";
  }

  // The variable names the file in which the test DLL records its registration. The result is the
  // exit status as the host's shell sees it, and the output, when asked for, includes standard
  // error.
  int RunSilent(const std::string& installer, std::string* output = nullptr,
                const std::string& options = "-silent") {
    return RunCommand("GLAVEN_COMDLL_MARK=" + Quote(dir_ + "/registered.txt") + " " +
                          Quote(installer) + " " + options,
                      output);
  }

  std::string Host(const std::string& windowsPath) const { return machine_.Host(windowsPath); }
  bool Exists(const std::string& windowsPath) const { return fs::exists(Host(windowsPath)); }
  std::vector<std::string> LogLines() const {
    return SplitLines(ReadTextFile(Host(kLog)), "\r\n");
  }
  // The log split into runs at the row that starts each one.
  struct LoggedRun {
    std::string header;
    std::vector<std::string> rows;
  };
  std::vector<LoggedRun> LoggedRuns() const {
    std::vector<LoggedRun> runs;
    for (const std::string& line : LogLines()) {
      // A search backwards that may start only at position 0 is a test for the beginning of the
      // line. Rows before the first header fail the test but do not stop the splitting.
      if (line.rfind(kRunHeader, 0) == 0)
        runs.push_back({line, {}});
      else if (runs.empty())
        ADD_FAILURE() << "a row before the first run's own: " << line;
      else
        runs.back().rows.push_back(line);
    }
    return runs;
  }
  // The first row of a run of installer with these options, as the log tells it.
  static std::string RunHeader(const std::string& mode, const std::string& installer,
                               const std::string& options = "-silent") {
    // The setup sees the host's root as drive Z:, so "/tmp/x/setup.exe" is logged as
    // "Z:\tmp\x\setup.exe".
    std::string windows = "Z:" + installer;
    std::replace(windows.begin(), windows.end(), '/', '\\');
    return kRunHeader + mode + "; command line: " + windows + " " + options;
  }
  // The cleanup program used in the tests leaves one line per run in this file, so the number of
  // line ends is the number of runs.
  int CleanupRuns() const {
    const std::string log = ReadTextFile(Host("C:\\q7clean_ran.txt"));
    return static_cast<int>(std::count(log.begin(), log.end(), '\n'));
  }
  std::string Info() const {
    std::string out;
    RunCommand("glaven-machine info", &out);
    return out;
  }
  // The command's status is not checked: for an absent key the caller gets whatever the tool
  // printed. A test that expects a value to be absent therefore looks for its name in the text.
  std::string Query(const std::string& key) const {
    std::string out;
    RunCommand("glaven-machine reg query " + Quote(key), &out);
    return out;
  }

  // Has to stay ahead of the two paths below, whose initializers call it; members are initialized
  // in the order of their declaration.
  testing_support::TempMachine machine_;
  std::string dir_ = machine_.dir();
  std::string config_ = machine_.dir() + "/config";
};

// Every line a fresh installation of the example writes, in order.
std::vector<std::string> FreshInstallationLog() {
  return testing_support::ExampleFreshInstallLog(kAppData);
}

TEST_F(SilentInstallTest, FreshInstallationPutsTheExampleInPlaceAndRestarts) {
  PrepareConfig();
  const std::string installer = BuildInstaller();
  std::string out;
  // An ASSERT, because none of the checks below would mean anything after a failed run.
  ASSERT_EQ(RunSilent(installer, &out), 0) << out;

  const std::vector<LoggedRun> runs = LoggedRuns();
  ASSERT_EQ(runs.size(), 1u);
  EXPECT_EQ(runs[0].header, RunHeader("fresh installation", installer));
  EXPECT_THAT(runs[0].rows, ElementsAreArray(FreshInstallationLog()));
  for (const char* file : {"GlavenUI.exe", "Q7Admin.exe", "public_key", "GdiPlus.dll",
                           "Q7Clean.exe", "glaven_tutorial\\GlavenTutorial.exe",
                           "q7clean_glaven.exe", "Q7MigrationExt.dll", "temp\\NDISInst.exe"})
    EXPECT_TRUE(Exists(kInstall + "\\" + file)) << file;
  // Compares the contents as well, since a file that merely exists could be empty or cut short.
  EXPECT_EQ(ReadTextFile(Host(kInstall + "\\GlavenUI.exe")),
            ReadTextFile(GLAVEN_SOURCE_DIR "/examples/glaven/files/GlavenUI.exe"));
  // The filter step passed and took its files along; the setup script went once read.
  for (const char* gone : {"NETIP.INF", "NETIP_M.INF", "TarQ7IpFlt.sys", "Builder_glaven.txt"})
    EXPECT_FALSE(Exists(kInstall + "\\temp\\" + gone)) << gone;
  // The value is a sign that the filter step succeeded; an installer that leaves 0 there makes the
  // setup fail, as the case FilterInstallerWritesZero shows.
  EXPECT_THAT(Query("HKLM\\Software\\Vorantis\\Q7\\Setup"),
              HasSubstr("NDISSetup    REG_DWORD    0x1"));
  // The query prints the strings of a REG_MULTI_SZ in one row with a backslash and a zero between
  // them, so the expected text contains those two characters and no real NUL.
  EXPECT_THAT(Query("HKLM\\SYSTEM\\CurrentControlSet\\Services\\Npfs\\Aliases"),
              HasSubstr("lsass_VE1    REG_MULTI_SZ    "
                        "netlogon_VE1\\0lsarpc_VE1\\0samr_VE1\\0protected_storage_VE1"));
  const std::string q7 = Query("HKLM\\SOFTWARE\\Vorantis\\Q7");
  EXPECT_THAT(q7, HasSubstr("InstallDir    REG_SZ    C:\\Program Files\\Vorantis\\Q7"));
  EXPECT_THAT(q7, HasSubstr("Levels    REG_DWORD    0x3"));
  EXPECT_THAT(Query("HKLM\\SYSTEM\\CurrentControlSet\\Services\\TarQ7"),
              HasSubstr("ImagePath    REG_SZ    C:\\WINDOWS\\system32\\drivers\\TarQ7.sys"));
  // The exact text also proves that the DLL was registered once and not in both passes.
  EXPECT_EQ(ReadTextFile(dir_ + "/registered.txt"), "DllRegisterServer\n");
  EXPECT_EQ(CleanupRuns(), 0);

  const std::vector<std::pair<std::string, std::string>> shortcuts = {
      {"Glaven Admin.lnk", "GlavenUI.exe"},
      {"Glaven Tutorial.lnk", "glaven_tutorial\\GlavenTutorial.exe"}};
  for (const auto& [file, target] : shortcuts) {
    std::string info;
    // An outside tool reads the shortcut, so the file must be a valid link and not just contain
    // the right path.
    ASSERT_EQ(RunCommand("lnkinfo " + Quote(Host(kStartMenu + "\\Vorantis\\Glaven\\" + file)),
                         &info),
              0)
        << info;
    EXPECT_THAT(info, HasSubstr(kInstall + "\\" + target)) << file;
  }
  // A new machine starts at 0 boots, so the 1 is the restart made by the setup itself.
  EXPECT_THAT(Info(), HasSubstr("boots: 1"));
}

TEST_F(SilentInstallTest, UpdateMovesOldFilesAsideAndTheRestartDeletesThem) {
  PrepareConfig();
  const std::string installer = BuildInstaller();
  std::string out;
  ASSERT_EQ(RunSilent(installer, &out), 0) << out;
  // The start-menu folder of older versions goes with the update.
  fs::create_directories(Host(kStartMenu + "\\Vorantis\\Q7"));
  WriteTextFile(Host(kStartMenu + "\\Vorantis\\Q7\\Old.lnk"), "old");
  ASSERT_EQ(RunCommand("glaven-machine reg delete 'HKLM\\Software\\Vorantis\\Q7\\Setup' /f"), 0);

  {
    ServedDevice device("Glaven 1.05.1017");
    ASSERT_EQ(RunSilent(installer, &out), 0) << out;
  }

  // The second run appended to the same log.
  const std::vector<LoggedRun> runs = LoggedRuns();
  ASSERT_EQ(runs.size(), 2u);
  EXPECT_EQ(runs[0].rows, FreshInstallationLog());
  EXPECT_EQ(runs[1].header, RunHeader("update", installer));
  const std::vector<std::string>& update = runs[1].rows;
  const auto updating = std::find(update.begin(), update.end(), "Updating more recent version.");
  ASSERT_NE(updating, update.end());
  EXPECT_EQ(updating[-1], "Creating shortcuts done");
  EXPECT_EQ(updating[1], "Extracting package content");
  EXPECT_THAT(update, Not(testing::Contains("Create Npfs aliases")));
  EXPECT_THAT(update, testing::Contains(Extracted(kInstall + "\\Q7Clean.exe")));
  EXPECT_EQ(update.back(), kSuccess);
  EXPECT_EQ(update[update.size() - 2], "Setup completed without errors");
  // No filter step: it did not run and its files stay.
  EXPECT_THAT(Query("HKLM\\Software\\Vorantis\\Q7\\Setup"), Not(HasSubstr("NDISSetup")));
  EXPECT_TRUE(Exists(kInstall + "\\temp\\NETIP.INF"));
  // FinishUpdate ran.
  EXPECT_FALSE(Exists(kStartMenu + "\\Vorantis\\Q7"));

  // The restart deleted every file moved aside.
  EXPECT_THAT(Info(), HasSubstr("boots: 2"));
  for (const auto& entry : fs::recursive_directory_iterator(Host(kInstall)))
    EXPECT_THAT(entry.path().string(), Not(testing::EndsWith("_old")));
  EXPECT_TRUE(Exists(kInstall + "\\Q7Clean.exe"));
  EXPECT_TRUE(Exists(kInstall + "\\GlavenUI.exe"));
  EXPECT_THAT(Query("HKLM\\SYSTEM\\CurrentControlSet\\Control\\Session Manager"),
              Not(HasSubstr("PendingFileRenameOperations")));
}

// One way for the setup to fail, with the log and the cleanup it must lead to. The prepare
// function runs before the installer is built, so it can spoil the configuration as well as the
// machine.
struct FailureCase {
  std::string name;
  std::function<void(SilentInstallTest&)> prepare;
  std::vector<std::string> tail;  // the last lines of the log; "?" is any line
  int cleanupRuns;
};

// GoogleTest finds this function through the type's namespace and shows the name in its messages,
// instead of the bytes of the structure.
void PrintTo(const FailureCase& c, std::ostream* os) { *os << c.name; }

// Puts an ordinary file at a path where the setup wants a folder or a file of its own, and creates
// the folders above it.
void Block(SilentInstallTest& t, const std::string& windowsPath) {
  fs::create_directories(fs::path(t.Host(windowsPath)).parent_path());
  WriteTextFile(t.Host(windowsPath), "in the way");
}

// The list is static because the function hands out a reference to it.
const std::vector<FailureCase>& FailureCases() {
  static const std::vector<FailureCase> cases = {
      {"FolderCannotBeCreated",
       [](SilentInstallTest& t) {
         t.PrepareConfig();
         // The temp folder is first needed in the second pass. By then the cleanup program has
         // been extracted, so the rollback can run it once.
         Block(t, kInstall + "\\temp");
       },
       {"Directory creation failed during extraction", "?", "Path \"" + kInstall + "\\temp\"",
        kFailed, kUninstalled},
       1},
      {"ReadOnlyTargetFile",
       [](SilentInstallTest& t) {
         t.PrepareConfig();
         Block(t, kInstall + "\\temp\\NETIP.INF");
         // Write permission is taken from owner, group and others alike, so that the file counts
         // as read-only whoever runs the test.
         fs::permissions(t.Host(kInstall + "\\temp\\NETIP.INF"),
                         fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                         fs::perm_options::remove);
       },
       {"CreateFile [" + kInstall + "\\temp\\NETIP.INF] failed", "Access is denied.", kFailed,
        kUninstalled},
       1},
      {"ReadOnlyRegistryKey",
       [](SilentInstallTest& t) {
         t.PrepareConfig();
         const std::string key = "HKLM\\SYSTEM\\CurrentControlSet\\Services\\TarQ7";
         // The key has to be there before it can be made read-only; the setup then fails on
         // opening it and not on a missing path.
         ASSERT_EQ(RunCommand("glaven-machine reg add " + Quote(key) + " /f"), 0);
         ASSERT_EQ(RunCommand("glaven-machine reg readonly " + Quote(key) + " on"), 0);
       },
       {"Creating registry keys",
        "Opening Registry keySYSTEM\\CurrentControlSet\\Services\\TarQ7", "Access is denied.",
        kFailed, kUninstalled},
       1},
      {"FilterInstallerWritesZero",
       [](SilentInstallTest& t) { t.PrepareConfig("NDISInst_zero.exe"); },
       {"Creating aliases succeeded", "Driver installation failed", "?", kFailed, kUninstalled},
       1},
      {"FilterInstallerCrashes",
       [](SilentInstallTest& t) { t.PrepareConfig("NDISInst_crash.exe"); },
       {"Creating aliases succeeded", "Driver installation failed", "?", kFailed, kUninstalled},
       1},
      {"NoShellExtension",
       [](SilentInstallTest& t) { t.PrepareConfig("NDISInst.exe", false); },
       {"Creating registry keys", "ladlibrary::failed to register migrate shell extension",
        "The specified module could not be found.",
        "Path \"" + kInstall + "\\Q7MigrationExt.dll\"", kFailed, kUninstalled},
       1},
      {"MalformedSetupScriptLine",
       [](SilentInstallTest& t) {
         t.PrepareConfig();
         // The package carries another script than the one the build reads.
         std::string script = ReadTextFile(t.config_ + "/Builder_glaven.txt");
         const std::string record = "\nBuilder_glaven.txt ";
         const size_t at = script.find(record);
         ASSERT_NE(at, std::string::npos);
         // Replaces the source column alone. The record string has 20 characters, of which the
         // leading line end and the closing space are kept, so 18 are exchanged. The target stays
         // the same, and the other script is therefore installed under the usual name.
         script.replace(at + 1, record.size() - 2, "files/carried.txt");
         WriteTextFile(t.config_ + "/Builder_glaven.txt", script);
         WriteTextFile(t.config_ + "/files/carried.txt", "REGISTRY_SECTION\n|broken|\n");
       },
       {"Creating registry keys", "Setup Error! Unexpected error occured",
        kInstall + "\\temp\\Builder_glaven.txt, line 2: the line starts with a delimiter",
        kFailed, kUninstalled},
       1},
      {"FirstPassFails",
       [](SilentInstallTest& t) {
         t.PrepareConfig();
         // The vendor's folder is needed by the very first file. The cleanup program is not on the
         // disk yet, so it runs 0 times and the log ends without the row about the uninstall.
         Block(t, "C:\\Program Files\\Vorantis");
       },
       {"Extracting package content", "Directory creation failed during extraction", "?",
        "Path \"C:\\Program Files\\Vorantis\"", kFailed},
       0},
  };
  return cases;
}

class SilentFailureTest : public SilentInstallTest,
                          public testing::WithParamInterface<FailureCase> {};

// Runs each failure through the whole process and compares exit code, log, cleanup, restart and
// standard error with the case. The restart is expected here too, since a failed setup also ends
// with one when -norestart is not given.
TEST_P(SilentFailureTest, ExitsWithFourAfterTheReportAndStillRestarts) {
  const FailureCase& c = GetParam();
  c.prepare(*this);
  const std::string installer = BuildInstaller();
  std::string out;
  EXPECT_EQ(RunSilent(installer, &out), 4) << out;
  EXPECT_THAT(out, HasSubstr("Setup failed. Please wait while uninstall completes!!!"));

  const std::vector<std::string> lines = LogLines();
  // Guards the subtraction below, which would otherwise step in front of the first line.
  ASSERT_GE(lines.size(), c.tail.size());
  const std::vector<std::string> tail(lines.end() - c.tail.size(), lines.end());
  for (size_t i = 0; i < tail.size(); ++i) {
    // Marks rows whose wording is left open, such as a system message.
    if (c.tail[i] == "?") continue;
    EXPECT_EQ(tail[i], c.tail[i]) << testing::PrintToString(lines);
  }
  EXPECT_EQ(CleanupRuns(), c.cleanupRuns);
  EXPECT_THAT(Info(), HasSubstr("boots: 1"));

  // Standard error tells the cause, the log's rows before its last line, and where the log is.
  const std::string logLine = "GlavenSetup: setup log: " + kLog + " (" + Host(kLog) + ")";
  const std::vector<std::string> err = SplitLines(out, "\n");
  const auto pleaseWait =
      std::find(err.begin(), err.end(), "GlavenSetup: Setup failed. Please wait while uninstall completes!!!");
  const auto logAt = std::find(err.begin(), err.end(), logLine);
  // If the first message is not found, its iterator is the end and cannot be less than the other,
  // so this one comparison covers that case and also guarantees a valid range for the loop.
  ASSERT_TRUE(pleaseWait < logAt && logAt != err.end()) << out;
  std::vector<std::string> told;
  for (auto it = pleaseWait + 1; it != logAt; ++it) {
    ASSERT_EQ(it->rfind("GlavenSetup: ", 0), 0u) << out;
    // "GlavenSetup: " has 13 characters; the check above has made sure that they are there.
    told.push_back(it->substr(13));
  }
  ASSERT_GE(told.size(), 2u) << out;
  const auto failedAt = std::find(lines.begin(), lines.end(), kFailed);
  ASSERT_GE(failedAt - lines.begin(), static_cast<std::ptrdiff_t>(told.size()));
  // With two rows told, for example, they must equal the two log rows directly above the failure
  // row, in the same order.
  EXPECT_EQ(std::vector<std::string>(failedAt - told.size(), failedAt), told) << out;
}

// GoogleTest builds the test names from this, so a case name must be unique and consist of
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Runs, SilentFailureTest, testing::ValuesIn(FailureCases()),
                         [](const testing::TestParamInfo<FailureCase>& info) {
                           return info.param.name;
                         });

TEST_F(SilentInstallTest, DamagedRecordListWritesNoFileAtAll) {
  PrepareConfig();
  const std::string installer = BuildInstaller();
  // A NUL inside the last record's target path.
  std::string bytes = ReadTextFile(installer);
  // The package stores names as UTF-16LE, so the search has to use the same bytes. It runs from
  // the end because the last of the places holding this name is the one wanted.
  const std::vector<uint8_t> name = platform::ToUtf16LeBytes("Builder_glaven.txt", false);
  const size_t at = bytes.rfind(std::string(name.begin(), name.end()));
  ASSERT_NE(at, std::string::npos);
  // One UTF-16 character takes two bytes. Overwriting both makes a single NUL and leaves the
  // file's length and the positions behind it unchanged.
  bytes[at] = bytes[at + 1] = 0;
  WriteTextFile(installer, bytes);

  std::string out;
  EXPECT_EQ(RunSilent(installer, &out), 4) << out;
  // The damage sits in the last record, yet not even the first file may appear: the list has to be
  // checked as a whole before anything is extracted.
  EXPECT_FALSE(Exists("C:\\Program Files\\Vorantis"));
  const std::vector<LoggedRun> runs = LoggedRuns();
  ASSERT_EQ(runs.size(), 1u);
  const std::vector<std::string>& lines = runs[0].rows;
  // The rows are the start of the extraction, the cause with the word NUL, one more detail and the
  // failure. No uninstall row follows, as nothing was installed.
  ASSERT_EQ(lines.size(), 4u) << testing::PrintToString(lines);
  EXPECT_EQ(lines[0], "Extracting package content");
  EXPECT_THAT(lines[1], HasSubstr("NUL"));
  EXPECT_EQ(lines[3], kFailed);
  EXPECT_EQ(CleanupRuns(), 0);
}

// ---- Runs started by deployment tools: -norestart, a restart still due, repeated runs ----

struct NoRestartCase {
  // The options are part of the case because they may be written with a dash or a slash and in
  // either order, and the log's header repeats them as given.
  std::string name;
  std::function<void(SilentInstallTest&)> prepare;
  std::string options;
  int status;
  std::string lastRow;
  bool toldOnStandardError;  // the restart row
};

void PrintTo(const NoRestartCase& c, std::ostream* os) { *os << c.name; }

class NoRestartTest : public SilentInstallTest,
                      public testing::WithParamInterface<NoRestartCase> {};

// No restart is done whatever the outcome; the restart row ends the log when the restart still
// has work to do, and only a success exits with 3010.
TEST_P(NoRestartTest, LeavesTheRestartToWhoeverStartedTheRun) {
  const NoRestartCase& c = GetParam();
  c.prepare(*this);
  const std::string installer = BuildInstaller();
  // A move that only a restart carries out, outside the install folder.
  WriteTextFile(Host("C:\\pending.txt"), "pending");
  // Windows reads this value as pairs of a source and a target, and an empty target means deletion
  // at the next start. The file is thus a detector: if it is gone at the end, a restart took
  // place.
  ASSERT_EQ(RunCommand("glaven-machine reg add 'HKLM\\SYSTEM\\CurrentControlSet\\Control\\Session "
                       "Manager' /v PendingFileRenameOperations /t REG_MULTI_SZ /d "
                       "'\\??\\C:\\pending.txt\\0' /f"),
            0);

  std::string out;
  // A success is reported as 3010, of which the shell keeps 3010 - 11 * 256 = 194; a failure stays
  // 4.
  EXPECT_EQ(RunSilent(installer, &out, c.options), c.status) << out;
  const std::vector<LoggedRun> runs = LoggedRuns();
  ASSERT_EQ(runs.size(), 1u);
  EXPECT_EQ(runs[0].header, RunHeader("fresh installation", installer, c.options));
  ASSERT_FALSE(runs[0].rows.empty());
  EXPECT_EQ(runs[0].rows.back(), c.lastRow) << testing::PrintToString(runs[0].rows);
  const std::string told = "GlavenSetup: Restart required: restart the computer";
  // Cut off before the purpose, so that it matches both the row about the installation and the one
  // about the cleanup.
  EXPECT_EQ(out.find(told) != std::string::npos, c.toldOnStandardError) << out;
  EXPECT_THAT(Info(), HasSubstr("boots: 0"));
  EXPECT_TRUE(Exists("C:\\pending.txt"));
}

INSTANTIATE_TEST_SUITE_P(
    Runs, NoRestartTest,
    testing::Values(
        NoRestartCase{"Succeeds", [](SilentInstallTest& t) { t.PrepareConfig(); },
                      "-silent -norestart", kRestartDueStatus, kRestartDueRow, true},
        NoRestartCase{"SucceedsWithSlashBeforeSilent",
                      [](SilentInstallTest& t) { t.PrepareConfig(); }, "/norestart /silent",
                      kRestartDueStatus, kRestartDueRow, true},
        // The cleanup's work is finished by the restart, but a failure is never a success.
        NoRestartCase{"SecondPassFails",
                      [](SilentInstallTest& t) { t.PrepareConfig("NDISInst_zero.exe"); },
                      "-silent -norestart", 4,
                      "Restart required: restart the computer to finish the cleanup", true},
        NoRestartCase{"FirstPassFails",
                      [](SilentInstallTest& t) {
                        t.PrepareConfig();
                        // The entry for C:\pending.txt exists in this case too, yet no restart row
                        // is expected: a pending move outside the install folder does not count as
                        // work left by this setup.
                        Block(t, "C:\\Program Files\\Vorantis");
                      },
                      "-silent -norestart", 4, kFailed, false}),
    [](const testing::TestParamInfo<NoRestartCase>& info) { return info.param.name; });

// An update while the restart of an earlier update is still due would leave out every record
// whose "_old" name is taken, and report success: it is refused before anything is written,
// and after the restart the same update installs everything.
TEST_F(SilentInstallTest, UpdateIsRefusedWhileAnEarlierRestartIsDue) {
  PrepareConfig();
  const std::string first = BuildInstaller();
  std::string out;
  ASSERT_EQ(RunSilent(first, &out), 0) << out;
  WriteTextFile(config_ + "/files/GlavenUI.exe", "GlavenUI, the new one");
  const std::string second = BuildInstaller("setup2");
  ServedDevice device("Glaven 1.05.1017");

  ASSERT_EQ(RunSilent(first, &out, "-silent -norestart"), kRestartDueStatus) << out;
  EXPECT_TRUE(Exists(kInstall + "\\GlavenUI.exe_old"));
  std::vector<std::string> updateRows = LoggedRuns().back().rows;
  ASSERT_EQ(updateRows.back(), kRestartDueRow);
  updateRows.pop_back();

  auto folderContents = [&] {
    std::vector<std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(Host(kInstall)))
      files.push_back(entry.path().string() + "=" +
                      (entry.is_regular_file() ? ReadTextFile(entry.path().string()) : ""));
    std::sort(files.begin(), files.end());
    return files;
  };
  const std::vector<std::string> before = folderContents();
  const size_t runsBefore = LoggedRuns().size();

  EXPECT_EQ(RunSilent(second, &out), kRestartDueStatus) << out;
  EXPECT_THAT(out, HasSubstr("GlavenSetup: " + kRestartDueMessage));
  std::vector<LoggedRun> runs = LoggedRuns();
  ASSERT_EQ(runs.size(), runsBefore + 1);
  EXPECT_EQ(runs.back().header, RunHeader("update", second));
  EXPECT_EQ(runs.back().rows, std::vector<std::string>{kRestartDueMessage});
  // The wizard is refused the same way, before it would need a display.
  EXPECT_EQ(RunCommand("env -u DISPLAY " + Quote(second), &out), kRestartDueStatus) << out;
  EXPECT_THAT(out, HasSubstr(kRestartDueMessage));
  EXPECT_EQ(LoggedRuns().size(), runsBefore + 1);
  EXPECT_EQ(folderContents(), before);
  EXPECT_EQ(CleanupRuns(), 0);
  EXPECT_THAT(Info(), HasSubstr("boots: 1"));

  ASSERT_EQ(RunCommand("glaven-machine reboot > /dev/null"), 0);
  EXPECT_FALSE(Exists(kInstall + "\\GlavenUI.exe_old"));
  ASSERT_EQ(RunSilent(second, &out), 0) << out;
  runs = LoggedRuns();
  EXPECT_EQ(runs.back().header, RunHeader("update", second));
  // Every record, as the first update wrote them; and the files are the new ones.
  EXPECT_EQ(runs.back().rows, updateRows);
  EXPECT_EQ(ReadTextFile(Host(kInstall + "\\GlavenUI.exe")), "GlavenUI, the new one");
  EXPECT_THAT(Info(), HasSubstr("boots: 3"));
  for (const auto& entry : fs::recursive_directory_iterator(Host(kInstall)))
    EXPECT_THAT(entry.path().string(), Not(testing::EndsWith("_old")));
}

// What a killed update leaves, an "_old" file that nothing will delete, does not make a later
// update leave its file out; and an update that cannot record a deletion for the restart moves
// nothing aside, says which records it left out and fails.
TEST_F(SilentInstallTest, UpdateAfterAnInterruptedOneWritesEveryFileOrFails) {
  PrepareConfig();
  const std::string first = BuildInstaller();
  WriteTextFile(config_ + "/files/GlavenUI.exe", "GlavenUI, the new one");
  const std::string second = BuildInstaller("setup2");
  std::string out;
  ASSERT_EQ(RunSilent(first, &out), 0) << out;
  const std::string ui = kInstall + "\\GlavenUI.exe";
  fs::copy_file(Host(ui), Host(ui + "_old"));
  ServedDevice device("Glaven 1.05.1017");

  ASSERT_EQ(RunSilent(second, &out), 0) << out;
  EXPECT_EQ(ReadTextFile(Host(ui)), "GlavenUI, the new one");
  EXPECT_EQ(LoggedRuns().back().rows.back(), kSuccess);
  EXPECT_THAT(Info(), HasSubstr("boots: 2"));
  for (const auto& entry : fs::recursive_directory_iterator(Host(kInstall)))
    EXPECT_THAT(entry.path().string(), Not(testing::EndsWith("_old")));

  const std::string sessionManager = "HKLM\\SYSTEM\\CurrentControlSet\\Control\\Session Manager";
  ASSERT_EQ(RunCommand("glaven-machine reg add " + Quote(sessionManager) + " /f"), 0);
  ASSERT_EQ(RunCommand("glaven-machine reg readonly " + Quote(sessionManager) + " on"), 0);
  EXPECT_EQ(RunSilent(first, &out), 4) << out;
  EXPECT_EQ(ReadTextFile(Host(ui)), "GlavenUI, the new one");
  for (const auto& entry : fs::recursive_directory_iterator(Host(kInstall)))
    EXPECT_THAT(entry.path().string(), Not(HasSubstr("_old")));
  const std::vector<std::string> rows = LoggedRuns().back().rows;
  const std::string leftOut = "Record \"" + ui +
                              "\" left out: the file in its place cannot be moved aside: Access is "
                              "denied.";
  EXPECT_THAT(rows, testing::Contains(leftOut));
  EXPECT_THAT(rows, Not(testing::Contains(Extracted(ui))));
  ASSERT_GE(rows.size(), 4u);
  EXPECT_THAT(rows[rows.size() - 4], testing::MatchesRegex("Setup left out [0-9]+ record\\(s\\) of "
                                                           "the package"));
  EXPECT_EQ(rows[rows.size() - 3], "Access is denied.");
  EXPECT_EQ(rows[rows.size() - 2], kFailed);
  EXPECT_EQ(rows.back(), kUninstalled);
}

// A fresh installation run again (the product's driver not answering after a failed run)
// leaves the aliases exactly as the first left them.
TEST_F(SilentInstallTest, SecondFreshInstallationLeavesTheAliasesAsTheFirst) {
  PrepareConfig();
  const std::string installer = BuildInstaller();
  const std::string aliases = "HKLM\\SYSTEM\\CurrentControlSet\\Services\\Npfs\\Aliases";
  std::string out;
  ASSERT_EQ(RunSilent(installer, &out), 0) << out;
  const std::string once = Query(aliases);
  // Makes sure that the remembered text really holds aliases, since two failed queries could also
  // be equal.
  EXPECT_THAT(once, HasSubstr("ntsvcs_VE1    REG_MULTI_SZ    eventlog_VE1\\0scerpc_VE1\\0svcctl_VE1"));
  ASSERT_EQ(RunSilent(installer, &out), 0) << out;
  // A second run that added its names to the existing lists would double them and fail here.
  EXPECT_EQ(Query(aliases), once);
  const std::vector<LoggedRun> runs = LoggedRuns();
  ASSERT_EQ(runs.size(), 2u);
  // No device is served in this test, so an installed product is not recognized and the second run
  // is a fresh installation as well.
  EXPECT_EQ(runs[1].header, RunHeader("fresh installation", installer));
  EXPECT_EQ(runs[1].rows.back(), kSuccess);
}

}  // namespace
