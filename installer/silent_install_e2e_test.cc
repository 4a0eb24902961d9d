// GlavenSetup -silent, run as a process against a fresh machine image, installing the example
// product built with glaven-pack.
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
#include "testing/shell_quote.h"
#include "testing/temp_machine.h"

namespace fs = std::filesystem;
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
const std::string kScripts =
    "C:\\Documents and Settings\\Administrator\\Application Data\\VorantisInstaller\\";
const std::string kSuccess = "*** Glaven SETUP COMPLETED SUCCESSFULLY ***";
const std::string kFailed = "Glaven SETUP FAILED";
const std::string kUninstalled = "Uninstall completed!!!";

std::string Extracted(const std::string& path) { return "Extracted file \"" + path + "\""; }
std::vector<std::string> SplitLines(const std::string& text, const std::string& end) {
  std::vector<std::string> lines;
  size_t start = 0;
  for (size_t at; (at = text.find(end, start)) != std::string::npos; start = at + end.size())
    lines.push_back(text.substr(start, at - start));
  if (start < text.size()) lines.push_back(text.substr(start) + "<no line end>");
  return lines;
}

// The product's control device, answering every query until the test ends.
class ServedDevice {
 public:
  ServedDevice(const std::string& machineRoot, const std::string& answer)
      : answer_(platform::ToUtf16LeBytes(answer, true)) {
    thread_ = std::thread([this] {
      std::string error;
      platform::ServeDevice("TARVEADM", &ServedDevice::Answer, this, false, error,
                            &ServedDevice::Stop);
    });
    const fs::path devices = fs::path(machineRoot) / "devices";
    std::error_code ec;
    for (int i = 0; i < 500 && (!fs::exists(devices, ec) || fs::is_empty(devices, ec)); ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  ~ServedDevice() {
    stop_ = true;
    thread_.join();
  }

 private:
  static std::vector<uint8_t> Answer(platform::DWORD, const std::vector<uint8_t>&,
                                     platform::DWORD, void* context) {
    return static_cast<ServedDevice*>(context)->answer_;
  }
  static bool Stop(void* context) { return static_cast<ServedDevice*>(context)->stop_; }

  std::vector<uint8_t> answer_;
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

class SilentInstallTest : public ::testing::Test {
 public:
  // The example's configuration folder with the stand-ins of the test tree.
  void PrepareConfig(const std::string& filterInstaller = "NDISInst.exe", bool withDll = true) {
    fs::remove_all(config_);
    fs::copy(GLAVEN_SOURCE_DIR "/examples/glaven", config_, fs::copy_options::recursive);
    const std::string product = GLAVEN_SOURCE_DIR "/testing/fixtures/product/";
    fs::copy_file(product + filterInstaller, config_ + "/files/NDISInst.exe",
                  fs::copy_options::overwrite_existing);
    fs::copy_file(product + "q7clean_glaven.exe", config_ + "/files/q7clean_glaven.exe",
                  fs::copy_options::overwrite_existing);
    if (withDll) {
      fs::copy_file(GLAVEN_FIXTURE_DIR "/com_server.dll", config_ + "/files/Q7MigrationExt.dll");
    } else {
      std::string script = ReadTextFile(config_ + "/Builder_glaven.txt");
      std::string kept;
      for (const std::string& line : SplitLines(script, "\n"))
        if (line.find("Q7MigrationExt.dll") == std::string::npos) kept += line + "\n";
      WriteTextFile(config_ + "/Builder_glaven.txt", kept);
    }
    ASSERT_EQ(RunCommand("glaven-pack keygen " + Quote(config_) + " --bits 512 >/dev/null"), 0);
  }

  std::string BuildInstaller() {
    std::string out;
    // The builder script's sources are relative to the folder it runs in.
    EXPECT_EQ(RunCommand("env -C " + Quote(config_) + " glaven-pack build . --output " +
                             Quote(dir_ + "/setup"),
                         &out),
              0)
        << out;
    return dir_ + "/setup.exe";
  }

  int RunSilent(const std::string& installer, std::string* output = nullptr) {
    return RunCommand("GLAVEN_COMDLL_MARK=" + Quote(dir_ + "/registered.txt") + " " +
                          Quote(installer) + " -silent",
                      output);
  }

  std::string Host(const std::string& windowsPath) const { return machine_.Host(windowsPath); }
  bool Exists(const std::string& windowsPath) const { return fs::exists(Host(windowsPath)); }
  std::vector<std::string> LogLines() const {
    return SplitLines(ReadTextFile(Host(kLog)), "\r\n");
  }
  int CleanupRuns() const {
    const std::string log = ReadTextFile(Host("C:\\q7clean_ran.txt"));
    return static_cast<int>(std::count(log.begin(), log.end(), '\n'));
  }
  std::string Info() const {
    std::string out;
    RunCommand("glaven-machine info", &out);
    return out;
  }
  std::string Query(const std::string& key) const {
    std::string out;
    RunCommand("glaven-machine reg query " + Quote(key), &out);
    return out;
  }

  testing_support::TempMachine machine_;
  std::string dir_ = machine_.dir();
  std::string config_ = machine_.dir() + "/config";
};

// Every line a fresh installation of the example writes, in order.
std::vector<std::string> FreshInstallationLog() {
  const std::vector<std::string> firstPass = {
      Extracted(kInstall + "\\Q7Admin.exe"),
      Extracted(kInstall + "\\public_key"),
      Extracted(kInstall + "\\GdiPlus.dll"),
  };
  std::vector<std::string> lines = {"Extracting package content"};
  lines.insert(lines.end(), firstPass.begin(), firstPass.end());
  for (const char* line :
       {"Extracting package finished", "Creating registry keys", "Creating registry finished",
        "Creating shortcuts", "Creating shortcuts done", "Extracting package content"})
    lines.push_back(line);
  for (const char* file :
       {"GlavenUI.exe", "public_key", "GdiPlus.dll", "Q7Clean.exe",
        "glaven_tutorial\\GlavenTutorial.exe", "q7clean_glaven.exe", "Q7MigrationExt.dll",
        "temp\\NDISInst.exe", "temp\\NETIP.INF", "temp\\NETIP_M.INF", "temp\\TarQ7IpFlt.sys",
        "temp\\Builder_glaven.txt"})
    lines.push_back(Extracted(kInstall + "\\" + file));
  lines.push_back(Extracted(kScripts + "Installer_54C18934-C553-4d7b-A630-D2CE60035D2B"));
  lines.push_back(Extracted(kScripts + "Rollback_54C18934-C553-4d7b-A630-D2CE60035D2B"));
  for (const std::string& line :
       {std::string("Extracting package finished"), std::string("Create Npfs aliases"),
        std::string("Creating aliases succeeded"), std::string("Creating registry keys"),
        std::string("Creating registry finished"), std::string("Creating shortcuts"),
        std::string("Creating shortcuts done"), std::string("Setup completed without errors"),
        kSuccess})
    lines.push_back(line);
  return lines;
}

TEST_F(SilentInstallTest, FreshInstallationPutsTheExampleInPlaceAndRestarts) {
  PrepareConfig();
  const std::string installer = BuildInstaller();
  std::string out;
  ASSERT_EQ(RunSilent(installer, &out), 0) << out;

  EXPECT_THAT(LogLines(), ElementsAreArray(FreshInstallationLog()));
  for (const char* file : {"GlavenUI.exe", "Q7Admin.exe", "public_key", "GdiPlus.dll",
                           "Q7Clean.exe", "glaven_tutorial\\GlavenTutorial.exe",
                           "q7clean_glaven.exe", "Q7MigrationExt.dll", "temp\\NDISInst.exe"})
    EXPECT_TRUE(Exists(kInstall + "\\" + file)) << file;
  EXPECT_EQ(ReadTextFile(Host(kInstall + "\\GlavenUI.exe")),
            ReadTextFile(GLAVEN_SOURCE_DIR "/examples/glaven/files/GlavenUI.exe"));
  // The filter step passed and took its files along; the setup script went once read.
  for (const char* gone : {"NETIP.INF", "NETIP_M.INF", "TarQ7IpFlt.sys", "Builder_glaven.txt"})
    EXPECT_FALSE(Exists(kInstall + "\\temp\\" + gone)) << gone;
  EXPECT_THAT(Query("HKLM\\Software\\Vorantis\\Q7\\Setup"),
              HasSubstr("NDISSetup    REG_DWORD    0x1"));
  EXPECT_THAT(Query("HKLM\\SYSTEM\\CurrentControlSet\\Services\\Npfs\\Aliases"),
              HasSubstr("lsass_VE1    REG_MULTI_SZ    "
                        "netlogon_VE1\\0lsarpc_VE1\\0samr_VE1\\0protected_storage_VE1"));
  const std::string q7 = Query("HKLM\\SOFTWARE\\Vorantis\\Q7");
  EXPECT_THAT(q7, HasSubstr("InstallDir    REG_SZ    C:\\Program Files\\Vorantis\\Q7"));
  EXPECT_THAT(q7, HasSubstr("Levels    REG_DWORD    0x3"));
  EXPECT_THAT(Query("HKLM\\SYSTEM\\CurrentControlSet\\Services\\TarQ7"),
              HasSubstr("ImagePath    REG_SZ    C:\\WINDOWS\\system32\\drivers\\TarQ7.sys"));
  EXPECT_EQ(ReadTextFile(dir_ + "/registered.txt"), "DllRegisterServer\n");
  EXPECT_EQ(CleanupRuns(), 0);

  const std::vector<std::pair<std::string, std::string>> shortcuts = {
      {"Glaven Admin.lnk", "GlavenUI.exe"},
      {"Glaven Tutorial.lnk", "glaven_tutorial\\GlavenTutorial.exe"}};
  for (const auto& [file, target] : shortcuts) {
    std::string info;
    ASSERT_EQ(RunCommand("lnkinfo " + Quote(Host(kStartMenu + "\\Vorantis\\Glaven\\" + file)),
                         &info),
              0)
        << info;
    EXPECT_THAT(info, HasSubstr(kInstall + "\\" + target)) << file;
  }
  EXPECT_THAT(Info(), HasSubstr("boots: 1"));
}

TEST_F(SilentInstallTest, UpdateMovesOldFilesAsideAndTheRestartDeletesThem) {
  PrepareConfig();
  const std::string installer = BuildInstaller();
  std::string out;
  ASSERT_EQ(RunSilent(installer, &out), 0) << out;
  const size_t firstRunLines = LogLines().size();
  // The start-menu folder of older versions goes with the update.
  fs::create_directories(Host(kStartMenu + "\\Vorantis\\Q7"));
  WriteTextFile(Host(kStartMenu + "\\Vorantis\\Q7\\Old.lnk"), "old");
  ASSERT_EQ(RunCommand("glaven-machine reg delete 'HKLM\\Software\\Vorantis\\Q7\\Setup' /f"), 0);

  {
    ServedDevice device(machine_.root(), "Glaven 1.05.1017");
    ASSERT_EQ(RunSilent(installer, &out), 0) << out;
  }

  // The second run appended to the same log.
  const std::vector<std::string> all = LogLines();
  ASSERT_GT(all.size(), firstRunLines);
  EXPECT_EQ(std::vector<std::string>(all.begin(), all.begin() + firstRunLines),
            FreshInstallationLog());
  const std::vector<std::string> update(all.begin() + firstRunLines, all.end());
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

struct FailureCase {
  std::string name;
  std::function<void(SilentInstallTest&)> prepare;
  std::vector<std::string> tail;  // the last lines of the log; "?" is any line
  int cleanupRuns;
};

void PrintTo(const FailureCase& c, std::ostream* os) { *os << c.name; }

void Block(SilentInstallTest& t, const std::string& windowsPath) {
  fs::create_directories(fs::path(t.Host(windowsPath)).parent_path());
  WriteTextFile(t.Host(windowsPath), "in the way");
}

const std::vector<FailureCase>& FailureCases() {
  static const std::vector<FailureCase> cases = {
      {"FolderCannotBeCreated",
       [](SilentInstallTest& t) {
         t.PrepareConfig();
         Block(t, kInstall + "\\temp");
       },
       {"Directory creation failed during extraction", "?", "Path \"" + kInstall + "\\temp\"",
        kFailed, kUninstalled},
       1},
      {"ReadOnlyTargetFile",
       [](SilentInstallTest& t) {
         t.PrepareConfig();
         Block(t, kInstall + "\\temp\\NETIP.INF");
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

TEST_P(SilentFailureTest, ExitsWithFourAfterTheReportAndStillRestarts) {
  const FailureCase& c = GetParam();
  c.prepare(*this);
  const std::string installer = BuildInstaller();
  std::string out;
  EXPECT_EQ(RunSilent(installer, &out), 4) << out;
  EXPECT_THAT(out, HasSubstr("Setup failed. Please wait while uninstall completes!!!"));

  const std::vector<std::string> lines = LogLines();
  ASSERT_GE(lines.size(), c.tail.size());
  const std::vector<std::string> tail(lines.end() - c.tail.size(), lines.end());
  for (size_t i = 0; i < tail.size(); ++i) {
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
  ASSERT_TRUE(pleaseWait < logAt && logAt != err.end()) << out;
  std::vector<std::string> told;
  for (auto it = pleaseWait + 1; it != logAt; ++it) {
    ASSERT_EQ(it->rfind("GlavenSetup: ", 0), 0u) << out;
    told.push_back(it->substr(13));
  }
  ASSERT_GE(told.size(), 2u) << out;
  const auto failedAt = std::find(lines.begin(), lines.end(), kFailed);
  ASSERT_GE(failedAt - lines.begin(), static_cast<std::ptrdiff_t>(told.size()));
  EXPECT_EQ(std::vector<std::string>(failedAt - told.size(), failedAt), told) << out;
}

INSTANTIATE_TEST_SUITE_P(Runs, SilentFailureTest, testing::ValuesIn(FailureCases()),
                         [](const testing::TestParamInfo<FailureCase>& info) {
                           return info.param.name;
                         });

TEST_F(SilentInstallTest, DamagedRecordListWritesNoFileAtAll) {
  PrepareConfig();
  const std::string installer = BuildInstaller();
  // A NUL inside the last record's target path.
  std::string bytes = ReadTextFile(installer);
  const std::vector<uint8_t> name = platform::ToUtf16LeBytes("Builder_glaven.txt", false);
  const size_t at = bytes.rfind(std::string(name.begin(), name.end()));
  ASSERT_NE(at, std::string::npos);
  bytes[at] = bytes[at + 1] = 0;
  WriteTextFile(installer, bytes);

  std::string out;
  EXPECT_EQ(RunSilent(installer, &out), 4) << out;
  EXPECT_FALSE(Exists("C:\\Program Files\\Vorantis"));
  const std::vector<std::string> lines = LogLines();
  ASSERT_EQ(lines.size(), 4u) << testing::PrintToString(lines);
  EXPECT_EQ(lines[0], "Extracting package content");
  EXPECT_THAT(lines[1], HasSubstr("NUL"));
  EXPECT_EQ(lines[3], kFailed);
  EXPECT_EQ(CleanupRuns(), 0);
}

}  // namespace
