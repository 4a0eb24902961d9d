#include "installer/installation.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include <fmt/printf.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "core/install_exception.h"
#include "core/package.h"
#include "core/signature.h"
#include "installer/process_values.h"
#include "installer/record_extraction.h"
#include "installer/system_components.h"
#include "installer/wizard_flow.h"
#include "events/event_list.h"
#include "platform/files.h"
#include "platform/machine.h"
#include "platform/paths.h"
#include "platform/registry.h"
#include "platform/shell.h"
#include "platform/text.h"
#include "testing/example_log.h"
#include "testing/folder_watch.h"
#include "testing/registry_value.h"
#include "testing/temp_folder.h"
#include "testing/temp_machine.h"

namespace fs = std::filesystem;
using testing::ElementsAre;
using testing::ElementsAreArray;
using testing::HasSubstr;
using testing_support::ReadTextFile;
using testing_support::WriteTextFile;

namespace {

const std::string kQ7 = "$(CSIDL_PROGRAM_FILES)\\Vorantis\\Q7";
const std::string kQ7Temp = kQ7 + "\\temp";
const std::string kInstall = "C:\\Program Files\\Vorantis\\Q7";
const std::string kStartMenu = "C:\\Documents and Settings\\All Users\\Start Menu\\Programs";

// A small setup script, packed as Builder_glaven.txt. Path symbols are expanded in values too: the
// fresh installation reads InstallDir back as C:\Program Files\Vorantis\Q7, and Levels 3 as the
// DWORD 0x3.
const char kRegistrySection[] =
    "REGISTRY_SECTION\n"
    "CREATEKEY | HKLM | SOFTWARE\\Vorantis\\Q7 |\n"
    "SETVALUE | HKLM | SOFTWARE\\Vorantis\\Q7 | STRING | InstallDir | "
    "$(CSIDL_PROGRAM_FILES)\\Vorantis\\Q7 |\n"
    "SETVALUE | HKLM | SOFTWARE\\Vorantis\\Q7 | DWORD | Levels | 3 |\n"
    "SETVALUE | HKLM | SYSTEM\\CurrentControlSet\\Services\\TarQ7 | DWORD | Start | 2 |\n";
// The key that the last SETVALUE of kRegistrySection writes to, so making it read-only is enough
// to fail the registry step of the second pass. Keep the two strings equal.
const char kServiceKey[] = "SYSTEM\\CurrentControlSet\\Services\\TarQ7";

std::string Extracted(const std::string& path) { return "Extracted file \"" + path + "\""; }

// A wizard stand-in that records what the engine asks of it.
class RecordingHost : public IInstallationHost {
 public:
  // Records first, then answers. The settable answer counts only for Yes/No boxes; a box with just
  // an OK button gets Ok whatever a test has chosen, as the host interface asks.
  platform::BoxAnswer Ask(const Prompt& prompt) override {
    boxes.push_back(prompt.text);
    prompts.push_back(prompt.id);
    return prompt.buttons == platform::BoxButtons::YesNo ? answer : platform::BoxAnswer::Ok;
  }
  void EnableNext(bool enable) override { nextEnabled = enable; }
  void EnableCancel(bool enable) override { cancelEnabled = enable; }
  void OnRecordProgress(size_t index, size_t count) override {
    progress.push_back({index, count});
  }
  void ProcessPendingMessages() override { ++pendingCalls; }
  void OnStepStarting() override {
    // Takes the newest row at the moment a step begins, which shows whether the engine added its
    // line before the step could block the thread. An empty string stands for a list without rows.
    stepStarts.push_back(list.GetRows().empty() ? "" : list.GetRows().back().strMessage);
  }
  void EndDialog(int result) override { endResult = result; }

  std::vector<std::string> Lines() const {
    std::vector<std::string> lines;
    for (const EventRow& row : list.GetRows()) lines.push_back(row.strMessage);
    return lines;
  }
  std::vector<EventKind> Kinds() const {
    std::vector<EventKind> kinds;
    for (const EventRow& row : list.GetRows()) kinds.push_back(row.nKind);
    return kinds;
  }

  // The engine and the extraction write their rows into this list, so the host has to be declared
  // before them in a test and thereby outlives them.
  CEventList list;
  std::vector<std::string> boxes;
  std::vector<PromptId> prompts;
  std::vector<std::pair<size_t, size_t>> progress;
  platform::BoxAnswer answer = platform::BoxAnswer::Yes;
  // Starts at -1 so that a call with false (0) can be told from no call at all. The same holds for
  // cancelEnabled and endResult, and the last call wins.
  int nextEnabled = -1;
  int cancelEnabled = -1;
  int pendingCalls = 0;
  std::vector<std::string> stepStarts;  // the last row shown as each step began
  int endResult = -1;
};

struct PackFile {
  // The default for sourcePath lets the tables leave it out, and a three-part brace list therefore
  // means content that is written to a new source file.
  PackFile(std::string folder, std::string name, std::string content, std::string sourcePath = "")
      : folder(std::move(folder)),
        name(std::move(name)),
        content(std::move(content)),
        sourcePath(std::move(sourcePath)) {}
  std::string folder;  // target folder with path symbols
  std::string name;
  std::string content;     // written to a source file, unless
  std::string sourcePath;  // names an existing file
};

class InstallationTest : public ::testing::Test {
 public:
  void SetUp() override {
    work_ = machine_.dir() + "/work";
    fs::create_directories(work_ + "/keys");
    std::vector<uint8_t> privateBlob, publicBlob;
    ASSERT_TRUE(GenerateKeyBlobs(512, privateBlob, publicBlob));
    ASSERT_TRUE(platform::WriteWholeFile(work_ + "/keys/private_key", privateBlob.data(),
                                         privateBlob.size()));
    WriteTextFile(work_ + "/program.exe", "the installer's program part");
    testing_support::PutOurProgramsOnPath();
    testing_support::SetEnvironment("GLAVEN_COMDLL_MARK", work_ + "/registered.txt");
    InitProcessValues();
    SetUpdateMode(false);
  }
  void TearDown() override { SetUpdateMode(false); }

  // The product as the example ships it, with one filter installer variant.
  std::vector<PackFile> Product(const std::string& filterInstaller = "NDISInst.exe") const {
    return {
        {kQ7, "GlavenUI.exe", "ui"},
        {kQ7, "Q7Admin.exe", "admin"},
        {kQ7, "public_key", "key"},
        {kQ7, "GdiPlus.dll", "gdi"},
        {kQ7, "Q7Clean.exe", "clean tool"},
        {kQ7 + "\\glaven_tutorial", "GlavenTutorial.exe", "tutorial"},
        {kQ7, "q7clean_glaven.exe", "", testing_support::ProductStandIn("q7clean_glaven.exe")},
        {kQ7, "Q7MigrationExt.dll", "", GLAVEN_FIXTURE_DIR "/com_server.dll"},
        {kQ7Temp, "NDISInst.exe", "", testing_support::ProductStandIn(filterInstaller)},
        {kQ7Temp, "NETIP.INF", "inf"},
        {kQ7Temp, "NETIP_M.INF", "inf m"},
        {kQ7Temp, "TarQ7IpFlt.sys", "driver"},
        {kQ7Temp, "Builder_glaven.txt", kRegistrySection},
    };
  }

  // Works on its own copy of the list and compares the name exactly, without the folder. A name
  // that is not in the list returns the list unchanged, so a misspelt name would quietly test the
  // full product.
  static std::vector<PackFile> Without(std::vector<PackFile> files, const std::string& name) {
    files.erase(std::remove_if(files.begin(), files.end(),
                               [&](const PackFile& f) { return f.name == name; }),
                files.end());
    return files;
  }
  static std::vector<PackFile> Replacing(std::vector<PackFile> files, const std::string& name,
                                         const std::string& content) {
    // The entry is built anew from three parts, which also empties sourcePath. Were only the
    // content set, an entry backed by a fixture file would still be packed from that file.
    for (PackFile& f : files)
      if (f.name == name) f = {f.folder, f.name, content};
    return files;
  }

  // Writes a complete package: the program part first, then one record for each file in list
  // order, then Finish. The output number goes on counting, so an earlier setup file stays when a
  // test builds a second one, while the source numbers start again at 1 and the next package
  // overwrites those files.
  std::string BuildPackage(const std::vector<PackFile>& files) {
    const std::string output = work_ + "/setup" + std::to_string(++packages_) + ".exe";
    CSetupPackage writer(work_ + "/program.exe", "", work_ + "/keys");
    writer.CopyProgramPart(output);
    int n = 0;
    for (const PackFile& f : files) {
      std::string source = f.sourcePath;
      if (source.empty()) {
        source = work_ + "/source" + std::to_string(++n);
        WriteTextFile(source, f.content);
      }
      writer.AddFileRecord(f.folder, f.name, source, 3);
    }
    writer.Finish();
    return output;
  }

  // Turns a path as Windows programs know it into the place where the temporary machine keeps it.
  // The fs functions and ReadTextFile need this form; the platform functions take the Windows path
  // itself.
  std::string Host(const std::string& windowsPath) const { return machine_.Host(windowsPath); }
  std::string HostPath(const std::string& windowsPath) const { return Host(windowsPath); }
  bool Exists(const std::string& windowsPath) const { return fs::exists(Host(windowsPath)); }
  std::string Content(const std::string& windowsPath) const {
    return ReadTextFile(Host(windowsPath));
  }
  // Each line of the log stands for one start of the cleanup program, so the number of line ends
  // is the number of runs.
  int CleanupRuns() const {
    const std::string log = ReadTextFile(Host("C:\\q7clean_ran.txt"));
    return static_cast<int>(std::count(log.begin(), log.end(), '\n'));
  }
  // PendingFileRenameOperations as text, strings joined with "|".
  static std::string PendingOperations() {
    const testing_support::StoredValue value = testing_support::ReadRegistryValue(
        platform::HKEY_LOCAL_MACHINE, "SYSTEM\\CurrentControlSet\\Control\\Session Manager",
        "PendingFileRenameOperations");
    const std::vector<uint8_t>& data = value.data;
    std::u16string text;
    // The data is UTF-16 with the low byte first, so the bytes 5C 00 give 0x005C, a backslash. The
    // bound i + 1 < size keeps the read inside the data and passes over an odd last byte.
    for (size_t i = 0; i + 1 < data.size(); i += 2) {
      char16_t c = static_cast<char16_t>(data[i] | data[i + 1] << 8);
      // Every zero terminator becomes "|". The value holds pairs of source and destination, and an
      // empty destination means delete at the next restart, so a file to be deleted reads as its
      // path followed by "||".
      text += c == 0 ? u'|' : c;
    }
    return platform::Utf16ToUtf8(text);
  }

  // A fresh installation, run to the end, with its host.
  void Install(RecordingHost& host, const std::string& package) {
    CInstallationEngine engine(host, host.list, false, std::nullopt, package);
    engine.RunInstallation();
    // An ASSERT in a helper leaves only the helper. The calling test goes on after a failed
    // installation, with the failure and the report lines recorded.
    ASSERT_EQ(engine.GetOutcome(), RunOutcome::Succeeded) << testing::PrintToString(host.Lines());
  }

  testing_support::TempMachine machine_;
  std::string work_;
  int packages_ = 0;
};

TEST_F(InstallationTest, FreshInstallationReportsEveryStepInOrderAndPutsTheProductInPlace) {
  // What an earlier build's killed run left beside the shortcuts, and a file of the user's.
  const std::string menu = kStartMenu + "\\Vorantis\\Glaven\\";
  fs::create_directories(Host(menu));
  for (const char* file : {"Glaven Admin.lnk.glaven-tmp-4242", "Glaven Tutorial.lnk.glaven-tmp-7",
                           "Notes.txt"})
    WriteTextFile(Host(menu + file), "x");
  RecordingHost host;
  CInstallationEngine engine(host, host.list, false, std::nullopt, BuildPackage(Product()));
  // Nothing but the shortcuts themselves ever shows in their folder, even for a moment: a run
  // killed at any point leaves the old shortcut or the new one and nothing else.
  testing_support::FolderWatch menuWatch(Host(menu));
  engine.RunInstallation();
  EXPECT_EQ(menuWatch.Names(), (std::set<std::string>{"Glaven Admin.lnk", "Glaven Tutorial.lnk"}));

  // The example's rows; this package carries no script records.
  const std::vector<std::string> expected = testing_support::ExampleFreshInstallLog(std::nullopt);
  EXPECT_THAT(host.Lines(), ElementsAreArray(expected));
  EXPECT_THAT(host.Kinds(), testing::Each(EVENT_INFO));
  EXPECT_EQ(engine.GetOutcome(), RunOutcome::Succeeded);
  EXPECT_FALSE(engine.IsFailed());
  EXPECT_FALSE(engine.IsAdminPass());
  EXPECT_EQ(engine.GetFinishAction(), FinishAction::AskRestart);
  EXPECT_TRUE(host.boxes.empty());
  EXPECT_EQ(host.nextEnabled, 1);
  EXPECT_EQ(host.cancelEnabled, 0);
  EXPECT_EQ(host.pendingCalls, 2 * 13);  // once before every record of both passes
  // Each step, the filter installer's wait included, starts with every row so far handed over.
  EXPECT_THAT(host.stepStarts,
              ElementsAre("Extracting package content", "Creating registry keys",
                          "Creating shortcuts", "Extracting package content",
                          "Create Npfs aliases", "Creating aliases succeeded",
                          "Creating registry keys", "Creating shortcuts"));
  // Record i of n, before each record, counted afresh for the second pass.
  ASSERT_EQ(host.progress.size(), 2u * 13);
  for (size_t i = 0; i < host.progress.size(); ++i)
    EXPECT_EQ(host.progress[i], std::make_pair(i % 13, size_t{13})) << i;

  EXPECT_EQ(Content(kInstall + "\\Q7Admin.exe"), "admin");
  EXPECT_EQ(Content(kInstall + "\\Q7Clean.exe"), "clean tool");
  EXPECT_EQ(Content(kInstall + "\\glaven_tutorial\\GlavenTutorial.exe"), "tutorial");
  // The filter step cleaned up after itself; the setup script went once loaded.
  for (const char* gone : {"NETIP.INF", "NETIP_M.INF", "TarQ7IpFlt.sys", "Builder_glaven.txt"})
    EXPECT_FALSE(Exists(kInstall + "\\temp\\" + gone)) << gone;
  EXPECT_EQ(CleanupRuns(), 0);
  EXPECT_EQ(ReadTextFile(work_ + "/registered.txt"), "DllRegisterServer\n");

  const auto installDir = testing_support::ReadRegistryValue(
      platform::HKEY_LOCAL_MACHINE, "SOFTWARE\\Vorantis\\Q7", "InstallDir");
  EXPECT_EQ(installDir.type, platform::REG_SZ);
  EXPECT_EQ(installDir.data, platform::ToUtf16LeBytes("C:\\Program Files\\Vorantis\\Q7", true));
  const auto levels = testing_support::ReadRegistryValue(platform::HKEY_LOCAL_MACHINE,
                                                         "SOFTWARE\\Vorantis\\Q7", "Levels");
  EXPECT_EQ(levels.type, platform::REG_DWORD);
  EXPECT_EQ(levels.data, (std::vector<uint8_t>{3, 0, 0, 0}));
  const auto alias = testing_support::ReadRegistryValue(platform::HKEY_LOCAL_MACHINE,
                                                        kNpfsAliasesKey, "ntsvcs_VE1");
  EXPECT_EQ(alias.type, platform::REG_MULTI_SZ);
  EXPECT_EQ(alias.data, platform::MakeMultiString({"eventlog_VE1", "scerpc_VE1", "svcctl_VE1"}));

  const std::vector<std::pair<std::string, std::string>> shortcuts = {
      {"Glaven Admin.lnk", "GlavenUI.exe|Glaven Administration"},
      {"Glaven Tutorial.lnk", "glaven_tutorial\\GlavenTutorial.exe|Glaven Tutorial"}};
  for (const auto& [file, expectedLink] : shortcuts) {
    std::string target, description;
    ASSERT_EQ(platform::ReadShellLink(kStartMenu + "\\Vorantis\\Glaven\\" + file, target,
                                      description),
              platform::S_OK)
        << file;
    EXPECT_EQ(target + "|" + description, kInstall + "\\" + expectedLink);
  }
  std::vector<std::string> menuFiles;
  for (const auto& entry : fs::directory_iterator(Host(menu)))
    menuFiles.push_back(entry.path().filename().string());
  std::sort(menuFiles.begin(), menuFiles.end());
  EXPECT_THAT(menuFiles, ElementsAre("Glaven Admin.lnk", "Glaven Tutorial.lnk", "Notes.txt"));
  // Their copies moved on from the install folder's temporary folder.
  for (const char* file : {"Glaven Admin.lnk", "Glaven Tutorial.lnk"})
    EXPECT_FALSE(Exists(kInstall + "\\temp\\" + file)) << file;
}

TEST_F(InstallationTest, UpdateMovesOldFilesAsideSkipsTheSystemStepsAndFinishesTheUpdate) {
  RecordingHost first;
  Install(first, BuildPackage(Product()));
  // The start-menu folder of older versions, which the update removes.
  fs::create_directories(Host(kStartMenu + "\\Vorantis\\Q7"));
  WriteTextFile(Host(kStartMenu + "\\Vorantis\\Q7\\Old.lnk"), "old");

  SetUpdateMode(true);
  RecordingHost host;
  CInstallationEngine engine(
      host, host.list, false, std::nullopt,
      BuildPackage(Replacing(Replacing(Product(), "Q7Clean.exe", "new clean tool"),
                             "GlavenUI.exe", "new ui")));
  engine.RunInstallation();

  const std::vector<std::string> expected = {
      "Extracting package content",
      Extracted(kInstall + "\\Q7Admin.exe"),
      Extracted(kInstall + "\\public_key"),
      Extracted(kInstall + "\\GdiPlus.dll"),
      "Extracting package finished",
      "Creating registry keys",
      "Creating registry finished",
      "Creating shortcuts",
      "Creating shortcuts done",
      "Updating more recent version.",
      "Extracting package content",
      Extracted(kInstall + "\\GlavenUI.exe"),
      // Written again: the first pass's copy is moved aside in place of the old one.
      Extracted(kInstall + "\\public_key"),
      Extracted(kInstall + "\\GdiPlus.dll"),
      Extracted(kInstall + "\\Q7Clean.exe"),
      Extracted(kInstall + "\\glaven_tutorial\\GlavenTutorial.exe"),
      Extracted(kInstall + "\\q7clean_glaven.exe"),
      Extracted(kInstall + "\\Q7MigrationExt.dll"),
      Extracted(kInstall + "\\temp\\NDISInst.exe"),
      Extracted(kInstall + "\\temp\\NETIP.INF"),
      Extracted(kInstall + "\\temp\\NETIP_M.INF"),
      Extracted(kInstall + "\\temp\\TarQ7IpFlt.sys"),
      Extracted(kInstall + "\\temp\\Builder_glaven.txt"),
      "Extracting package finished",
      "Creating registry keys",
      "Creating registry finished",
      "Creating shortcuts",
      "Creating shortcuts done",
      "Setup completed without errors",
      "*** Glaven SETUP COMPLETED SUCCESSFULLY ***",
  };
  EXPECT_THAT(host.Lines(), ElementsAreArray(expected));
  EXPECT_EQ(Content(kInstall + "\\GlavenUI.exe"), "new ui");
  EXPECT_EQ(Content(kInstall + "\\GlavenUI.exe_old"), "ui");
  EXPECT_EQ(Content(kInstall + "\\Q7Clean.exe"), "new clean tool");
  EXPECT_EQ(Content(kInstall + "\\Q7Clean.exe_old"), "clean tool");
  // No filter step: its files stay.
  EXPECT_TRUE(Exists(kInstall + "\\temp\\NETIP.INF"));
  EXPECT_FALSE(Exists(kStartMenu + "\\Vorantis\\Q7"));
  const std::string pending = PendingOperations();
  for (const char* old : {"GlavenUI.exe_old", "Q7Admin.exe_old", "Q7Clean.exe_old"})
    EXPECT_THAT(pending, HasSubstr("\\??\\" + kInstall + "\\" + old + "||")) << old;
  // Nothing of the cleanup tool's temporary copy stays behind.
  std::string temp;
  ASSERT_TRUE(platform::GetTempPath(temp));
  EXPECT_TRUE(fs::is_empty(Host(temp)));

  // Finish: the update's notice, then the restart deletes the old files.
  engine.OnFinish();
  EXPECT_THAT(host.boxes, ElementsAre("Computer restarts now in order changes to take effect! "
                                      "\r\n\r\nPlease save and close all opened applications."));
  EXPECT_EQ(host.endResult, kDialogOk);
  EXPECT_EQ(platform::BootCount(), 1u);
  EXPECT_FALSE(Exists(kInstall + "\\GlavenUI.exe_old"));
  EXPECT_FALSE(Exists(kInstall + "\\Q7Clean.exe_old"));
  EXPECT_EQ(Content(kInstall + "\\Q7Clean.exe"), "new clean tool");
}

TEST_F(InstallationTest, PassFilterDecidesByCaseSensitiveNamesAnywhereInThePath) {
  struct Case {
    std::string target;
    bool firstPass;
    bool secondPass;
  };
  // The names are looked for in the whole path: Q7Admin.exe.d\notes.txt counts as an admin file
  // because the folder name contains Q7Admin.exe, and q7admin.exe does not because its case
  // differs. public_key and GdiPlus.dll belong to both passes, and other paths to the second only.
  const std::vector<Case> cases = {
      {"\\Q7Admin.exe", true, false},
      {"\\public_key", true, true},
      {"\\GdiPlus.dll", true, true},
      {"\\q7admin.exe", false, true},
      {"\\Q7Admin.exe.d\\notes.txt", true, false},
      {"\\GlavenUI.exe", false, true},
      {"\\deep\\er\\folders\\file.txt", false, true},
  };
  RecordingHost host;
  for (const Case& c : cases) {
    for (bool adminPass : {true, false}) {
      CRecordExtraction extraction(host, host.list,
                                   adminPass ? ExtractionPass::Admin : ExtractionPass::Product);
      const std::string path = kInstall + c.target;
      // Empties the folder before every extraction, so a file left by the pass or case before
      // cannot pass for one written now.
      fs::remove_all(Host(kInstall));
      const std::u16string target = platform::Utf8ToUtf16(kQ7 + c.target);
      // The result is true even when the pass filter leaves the record out, so only the existence
      // of the file tells the two apart. False is returned for an unknown path symbol or, in an
      // update, for an "_old" name that is taken.
      EXPECT_TRUE(
          extraction.ExtractRecord(target.c_str(), reinterpret_cast<const uint8_t*>("x"), 1));
      EXPECT_EQ(Exists(path), adminPass ? c.firstPass : c.secondPass)
          << c.target << (adminPass ? " first pass" : " second pass");
    }
  }
  // A path symbol the machine does not know leaves the record out.
  const std::u16string unknown = u"$(CSIDL_NOWHERE)\\file.txt";
  CRecordExtraction extraction(host, host.list, ExtractionPass::Product);
  EXPECT_FALSE(extraction.ExtractRecord(unknown.c_str(), reinterpret_cast<const uint8_t*>("x"), 1));
}

TEST_F(InstallationTest, ExtractionFailuresThrowWithTheirTextAndCode) {
  RecordingHost host;
  CRecordExtraction extraction(host, host.list, ExtractionPass::Product);
  fs::create_directories(Host(kInstall));
  WriteTextFile(Host(kInstall + "\\blocked"), "a file where a folder must go");
  WriteTextFile(Host(kInstall + "\\readonly.txt"), "old");
  ASSERT_TRUE(platform::SetFileAttributes(kInstall + "\\readonly.txt",
                                          platform::FILE_ATTRIBUTE_READONLY));
  struct Case {
    std::string target;
    std::string text;
    platform::DWORD code;
  };
  // The first target needs a folder where a plain file stands, the second an existing file that
  // may not be written. The code 0 in the first case means that the error code is not compared.
  const std::vector<Case> cases = {
      {"\\blocked\\file.txt", "Directory creation failed during extraction", 0},
      {"\\readonly.txt", "CreateFile [" + kInstall + "\\readonly.txt] failed",
       platform::ERROR_ACCESS_DENIED},
  };
  for (const Case& c : cases) {
    const std::u16string target = platform::Utf8ToUtf16(kQ7 + c.target);
    // Caught by hand because the text and the code of the same exception are both checked. Without
    // the failure after the call, a record that did not throw would go unnoticed.
    try {
      extraction.ExtractRecord(target.c_str(), reinterpret_cast<const uint8_t*>("new"), 3);
      ADD_FAILURE() << c.target << " did not throw";
    } catch (const CInstallException& e) {
      EXPECT_EQ(e.GetText(), c.text);
      if (c.code != 0) {
        EXPECT_EQ(e.GetErrorCode(), c.code) << c.target;
      }
    }
  }
  // A record that fails leaves the existing file as it was and adds no line; reporting the error
  // is left to whoever catches the exception.
  EXPECT_EQ(Content(kInstall + "\\readonly.txt"), "old");
  EXPECT_TRUE(host.list.GetRows().empty());
}

// What an earlier run left under the "_old" name is deleted when it can be, else the file goes
// to the next free name; each deletion is recorded before its rename, and a file that cannot be
// moved aside so is left out with a row that says so.
TEST_F(InstallationTest, UpdateMovesAsideWhateverAnEarlierRunLeft) {
  struct Case {
    std::string name;
    std::function<void()> prepare;
    bool extracted;
    std::map<std::string, std::string> files;  // in the install folder afterwards
    std::vector<std::string> pending;          // deletions recorded
  };
  const std::string sessionManager = "SYSTEM\\CurrentControlSet\\Control\\Session Manager";
  const auto earlier = [this](const std::string& name, bool readOnly) {
    return [=] {
      WriteTextFile(Host(kInstall + "\\" + name), "from an earlier run");
      if (readOnly) {
        ASSERT_TRUE(platform::SetFileAttributes(kInstall + "\\" + name,
                                                platform::FILE_ATTRIBUTE_READONLY));
      }
    };
  };
  const std::vector<Case> cases = {
      {"nothing in the way", [] {}, true,
       {{"file.txt", "new"}, {"file.txt_old", "current"}}, {"file.txt_old"}},
      {"an old file that can be deleted", earlier("file.txt_old", false), true,
       {{"file.txt", "new"}, {"file.txt_old", "current"}}, {"file.txt_old"}},
      {"an old file that cannot be deleted", earlier("file.txt_old", true), true,
       {{"file.txt", "new"}, {"file.txt_old", "from an earlier run"}, {"file.txt_old2", "current"}},
       {"file.txt_old", "file.txt_old2"}},
      {"two that cannot be deleted, one that can",
       [&] {
         earlier("file.txt_old", true)();
         earlier("file.txt_old2", true)();
         earlier("file.txt_old3", false)();
       },
       true,
       {{"file.txt", "new"},
        {"file.txt_old", "from an earlier run"},
        {"file.txt_old2", "from an earlier run"},
        {"file.txt_old3", "current"}},
       {"file.txt_old", "file.txt_old2", "file.txt_old3"}},
      // Moved aside without its deletion recorded, it would stay for good.
      {"no deletion can be recorded",
       [&] {
         platform::RegKey key;
         ASSERT_EQ(platform::RegCreateKeyEx(platform::HKEY_LOCAL_MACHINE, sessionManager, 0,
                                            platform::KEY_SET_VALUE, key.Receive(), nullptr),
                   platform::ERROR_SUCCESS);
         ASSERT_EQ(platform::RegSetReadOnly(platform::HKEY_LOCAL_MACHINE, sessionManager, true),
                   platform::ERROR_SUCCESS);
       },
       false, {{"file.txt", "current"}}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testing_support::RemoveTempFolder(Host(kInstall));  // the read-only files of a case before too
    platform::RegSetReadOnly(platform::HKEY_LOCAL_MACHINE, sessionManager, false);
    platform::RegDeleteTree(platform::HKEY_LOCAL_MACHINE, sessionManager);
    fs::create_directories(Host(kInstall));
    WriteTextFile(Host(kInstall + "\\file.txt"), "current");
    c.prepare();
    SetUpdateMode(true);
    RecordingHost host;
    CRecordExtraction extraction(host, host.list, ExtractionPass::Product);
    const std::u16string target = platform::Utf8ToUtf16(kQ7 + "\\file.txt");
    EXPECT_EQ(extraction.ExtractRecord(target.c_str(), reinterpret_cast<const uint8_t*>("new"), 3),
              c.extracted);
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::directory_iterator(Host(kInstall)))
      files[entry.path().filename().string()] = ReadTextFile(entry.path().string());
    EXPECT_EQ(files, c.files);
    std::string pending;
    for (const std::string& name : c.pending) pending += "\\??\\" + kInstall + "\\" + name + "||";
    EXPECT_EQ(PendingOperations(), pending.empty() ? "" : pending + "|");  // the list's end
    if (c.extracted) {
      EXPECT_THAT(host.Lines(), ElementsAre(Extracted(kInstall + "\\file.txt")));
      EXPECT_EQ(extraction.GetLeftOutCount(), 0u);
    } else {
      EXPECT_THAT(host.Lines(), ElementsAre("Record \"" + kInstall +
                                            "\\file.txt\" left out: the file in its place cannot "
                                            "be moved aside: Access is denied."));
      EXPECT_THAT(host.Kinds(), ElementsAre(EVENT_ERROR));
      EXPECT_EQ(extraction.GetLeftOutCount(), 1u);
    }
  }
}

TEST_F(InstallationTest, CleanupToolInPlaceIsReplacedThroughTheRenameRoute) {
  fs::create_directories(Host(kInstall));
  WriteTextFile(Host(kInstall + "\\Q7Clean.exe"), "running copy");
  RecordingHost host;
  CRecordExtraction extraction(host, host.list, ExtractionPass::Product);
  const std::u16string target = platform::Utf8ToUtf16(kQ7 + "\\Q7Clean.exe");
  // Update mode is off here, yet the existing Q7Clean.exe is renamed and not overwritten. The old
  // copy is also entered for deletion at the next restart, which the pending operations below
  // show.
  EXPECT_TRUE(extraction.ExtractRecord(target.c_str(), reinterpret_cast<const uint8_t*>("new"), 3));
  EXPECT_EQ(Content(kInstall + "\\Q7Clean.exe"), "new");
  EXPECT_EQ(Content(kInstall + "\\Q7Clean.exe_old"), "running copy");
  EXPECT_THAT(PendingOperations(), HasSubstr(kInstall + "\\Q7Clean.exe_old||"));
  EXPECT_THAT(host.Lines(), ElementsAre(Extracted(kInstall + "\\Q7Clean.exe")));
}

TEST_F(InstallationTest, CleanupToolThatCannotBePutInPlaceIsStillListedAndThenWarnedAbout) {
  fs::create_directories(Host(kInstall));
  WriteTextFile(Host(kInstall + "\\Q7Clean.exe"), "running copy");
  WriteTextFile(Host(kInstall + "\\Q7Clean.exe_old"), "from an earlier attempt");
  // No move at the next restart either.
  ASSERT_EQ(platform::RegSetReadOnly(platform::HKEY_LOCAL_MACHINE,
                                     "SYSTEM\\CurrentControlSet\\Control\\Session Manager", true),
            platform::ERROR_SUCCESS);
  RecordingHost host;
  CRecordExtraction extraction(host, host.list, ExtractionPass::Product);
  const std::u16string target = platform::Utf8ToUtf16(kQ7 + "\\Q7Clean.exe");
  EXPECT_TRUE(extraction.ExtractRecord(target.c_str(), reinterpret_cast<const uint8_t*>("new"), 3));
  EXPECT_THAT(host.Lines(),
              ElementsAre(Extracted(kInstall + "\\Q7Clean.exe"),
                          "File \"" + kInstall + "\\Q7Clean.exe\" could not be put in place"));
  EXPECT_THAT(host.Kinds(), ElementsAre(EVENT_INFO, EVENT_WARNING));
  EXPECT_EQ(Content(kInstall + "\\Q7Clean.exe"), "running copy");
  // What the earlier attempt left went, and nothing took its name without a deletion recorded.
  EXPECT_FALSE(Exists(kInstall + "\\Q7Clean.exe_old"));
  // Its temporary copy is not left behind.
  std::string temp;
  ASSERT_TRUE(platform::GetTempPath(temp));
  EXPECT_TRUE(fs::is_empty(Host(temp)));
}

TEST_F(InstallationTest, FoldersAreMadeAsDeepAsNeededAndMadeAgainWhenTheyVanish) {
  RecordingHost host;
  CRecordExtraction extraction(host, host.list, ExtractionPass::Product);
  const auto extract = [&](const std::string& relative) {
    const std::u16string target = platform::Utf8ToUtf16(kQ7 + relative);
    return extraction.ExtractRecord(target.c_str(), reinterpret_cast<const uint8_t*>("x"), 1);
  };
  EXPECT_TRUE(extract("\\a\\b\\c\\one.txt"));
  EXPECT_TRUE(extract("\\a\\b\\two.txt"));
  // Removed behind the extraction's back, after it made them.
  fs::remove_all(Host(kInstall + "\\a"));
  // The same extraction object has already made these folders once. If it relied on remembering
  // them without coping with their loss, this file could not be created.
  EXPECT_TRUE(extract("\\a\\b\\c\\three.txt"));
  EXPECT_TRUE(extract("\\a\\b\\four.txt"));
  for (const char* file : {"\\a\\b\\c\\three.txt", "\\a\\b\\four.txt"})
    EXPECT_EQ(Content(kInstall + file), "x") << file;
  EXPECT_EQ(host.Lines().size(), 4u);
}

// Large records go from the package file into their file through the kernel: the same bytes,
// line and failure text as a record written from memory.
TEST_F(InstallationTest, LargeRecordsAreCopiedFromThePackageFile) {
  // 3 MiB of letters that repeat every 23 bytes. As 23 does not divide a power of two, a block
  // copied from a wrong offset would show up as different bytes.
  std::string bytes(3 << 20, '\0');
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>('a' + i % 23);
  // The four bytes in front put the record at offset 4, so a copy that ignored its offset would
  // begin with "head" and fail the comparison.
  WriteTextFile(work_ + "/package.bin", "head" + bytes);
  platform::File package;
  ASSERT_TRUE(package.Open(work_ + "/package.bin", platform::GENERIC_READ, platform::FILE_SHARE_READ,
                           platform::Disposition::OpenExisting));
  RecordingHost host;
  CRecordExtraction extraction(host, host.list, ExtractionPass::Product, nullptr, 2);
  const std::u16string big = platform::Utf8ToUtf16(kQ7 + "\\big.bin");
  EXPECT_TRUE(extraction.ExtractRecordFromFile(big.c_str(), package, 4,
                                               static_cast<uint32_t>(bytes.size())));
  // Read before Finish is called, so the large copy has to be complete when ExtractRecordFromFile
  // returns, even with two writers.
  EXPECT_EQ(Content(kInstall + "\\big.bin"), bytes);

  const std::u16string cut = platform::Utf8ToUtf16(kQ7 + "\\cut.bin");
  try {
    // Starts 2 MiB into the 3 MiB of data and asks for 3 MiB, so only 1 MiB is there. The copy
    // must run into the end of the package and throw instead of leaving a shortened file listed as
    // extracted.
    extraction.ExtractRecordFromFile(cut.c_str(), package, 4 + (2 << 20),
                                     static_cast<uint32_t>(bytes.size()));
    ADD_FAILURE() << "a record past the end of the package was copied";
  } catch (const CInstallException& e) {
    EXPECT_EQ(e.GetText(), "WriteFile [" + kInstall + "\\cut.bin] failed");
    EXPECT_EQ(e.GetErrorCode(), platform::ERROR_HANDLE_EOF);
  }
  extraction.Finish();
  EXPECT_THAT(host.Lines(), ElementsAre(Extracted(kInstall + "\\big.bin")));
}

// With writers on their threads, a pass that fails in the middle leaves the lines and files
// that writing one file after another leaves: the first failing record in order ends it, and
// nothing of the later records stays. An existing file and a record given twice go in turn.
TEST_F(InstallationTest, WritersLeaveWhatWritingInTurnLeaves) {
  struct Outcome {
    std::string error;
    std::vector<std::string> lines;
    std::map<std::string, std::string> files;
  };
  // Extracts 600 small records with the given number of writers and collects all that can be
  // observed. The value of failing is the index of the record that cannot be created, or -1 for
  // none; 0 writers means writing in turn.
  auto run = [&](size_t writers, int failing) {
    fs::remove_all(Host(kInstall));
    fs::create_directories(Host(kInstall + "\\one"));
    // Its name differs from the record f100.txt only in case, and on this machine both mean the
    // same file. The record overwrites it and the file keeps its old spelling, which is why
    // F100.TXT is looked up further down.
    WriteTextFile(Host(kInstall + "\\one\\F100.TXT"), "there before");
    RecordingHost host;
    Outcome outcome;
    {
      // The inner block ends the extraction's life before lines and files are collected, on the
      // failing path as well, where Finish is not reached normally.
      CRecordExtraction extraction(host, host.list, ExtractionPass::Product, nullptr, writers);
      try {
        for (int i = 0; i < 600; ++i) {
          // Record 250 takes the name of record 10, so f010.txt is written twice and has to end
          // with "record 250". Writers that handled the two out of order would leave "record 10".
          std::string name = fmt::sprintf("f%03d.txt", i == 250 ? 10 : i);  // 10 again
          if (i == failing) {
            name.clear();
            // 200 characters of two bytes each make 400 bytes in UTF-8, although they are only 200
            // units in UTF-16.
            for (int k = 0; k < 200; ++k) name += "\xC3\xA9";  // longer than a name may be
          }
          const std::string content = fmt::sprintf("record %d", i);
          const std::u16string target =
              platform::Utf8ToUtf16(kQ7 + (i < 300 ? "\\one\\" : "\\two\\") + name);
          extraction.ExtractRecord(target.c_str(),
                                   reinterpret_cast<const uint8_t*>(content.data()),
                                   static_cast<uint32_t>(content.size()));
        }
        // With writers, a failure may come to light only while the last records are waited for, so
        // this call has to stand inside the try along with the extraction.
        extraction.Finish();
      } catch (const CInstallException& e) {
        outcome.error = fmt::sprintf("%s (%u)", e.GetText(), e.GetErrorCode());
      }
    }
    outcome.lines = host.Lines();
    // Folders are entered too, with a fixed text as content, so an empty folder left behind makes
    // two outcomes differ just as a stray file would.
    for (const auto& entry : fs::recursive_directory_iterator(Host(kInstall)))
      outcome.files[entry.path().string()] =
          entry.is_directory() ? "<folder>" : ReadTextFile(entry.path().string());
    return outcome;
  };
  // Failing in the first folder (the second is made ahead meanwhile), in the second, or not.
  for (int failing : {280, 380, -1}) {
    SCOPED_TRACE(failing);
    // Writing in turn gives the reference, which is first checked against fixed expectations.
    // Otherwise two equally wrong outcomes would compare as equal.
    const Outcome inTurn = run(0, failing);
    if (failing >= 0) {
      EXPECT_THAT(inTurn.error, HasSubstr("CreateFile [" + kInstall +
                                          (failing < 300 ? "\\one\\" : "\\two\\")));
      // Records 0 to failing - 1 were written and listed, so a failure at 280 leaves exactly 280
      // lines. The folder "two" begins with record 300 and must not exist after that failure, even
      // if a writer run had made it ahead.
      EXPECT_EQ(inTurn.lines.size(), static_cast<size_t>(failing));
      EXPECT_EQ(inTurn.files.count(Host(kInstall + "\\two")), failing < 300 ? 0u : 1u);
    } else {
      EXPECT_EQ(inTurn.error, "");
      EXPECT_EQ(inTurn.lines.size(), 600u);
      EXPECT_EQ(inTurn.files.at(Host(kInstall + "\\one\\F100.TXT")), "record 100");
      EXPECT_EQ(inTurn.files.at(Host(kInstall + "\\one\\f010.txt")), "record 250");
    }
    // The writers' timing differs from run to run; the outcome may not.
    for (int attempt = 0; attempt < 3; ++attempt) {
      const Outcome withWriters = run(3, failing);
      EXPECT_EQ(withWriters.error, inTurn.error);
      EXPECT_EQ(withWriters.lines, inTurn.lines);
      EXPECT_EQ(withWriters.files, inTurn.files);
    }
  }
}

// How a failing run ends, by where it fails. "?" stands for any line.
struct FailureCase {
  // More than a label: it becomes part of the test's name, so it may hold only letters, digits and
  // underscores, and EndsTheReport derives the expected outcome from the prefix "FirstPass" and
  // picks two cases by their full names.
  std::string name;
  // Called before the package is built. It sets up the obstacle on the machine and returns the
  // files to pack, so a case can spoil the machine, the package or both.
  std::function<std::vector<PackFile>(InstallationTest&)> prepare;
  std::vector<std::string> tail;  // the last lines of the report
  std::vector<std::string> boxes;
  int cleanupRuns;
};

const std::string kFailed = "Glaven SETUP FAILED";
const std::string kPleaseWait = "Setup failed. Please wait while uninstall completes!!!";
const std::string kUninstalled = "Uninstall completed!!!";

// Declared ahead because the cases below call it from their lambdas, while its definition follows
// later.
void MakeReadOnlyFile(InstallationTest& t, const std::string& path);

const std::vector<FailureCase>& FailureCases() {
  static const std::vector<FailureCase> cases = {
      {"FirstPassFolderBlocked",
       [](InstallationTest& t) {
         // A file where the vendor folder belongs stops the very first record that is written. As
         // the first pass failed, no cleanup program is run and no box about a finished uninstall
         // appears.
         WriteTextFile(t.HostPath("C:\\Program Files\\Vorantis"), "a file where a folder goes");
         return t.Product();
       },
       {"Extracting package content", "Directory creation failed during extraction",
        "Cannot create a file when that file already exists.",
        "Path \"C:\\Program Files\\Vorantis\"", kFailed},
       {kPleaseWait},
       0},
      {"SecondPassReadOnlyFile",
       [](InstallationTest& t) {
         // NETIP.INF is written only in the second pass, so the first pass succeeds and the
         // failure falls where cleanup is due. Blocking a file of the first pass would turn this
         // into another case.
         MakeReadOnlyFile(t, kInstall + "\\temp\\NETIP.INF");
         return t.Product();
       },
       {"CreateFile [" + kInstall + "\\temp\\NETIP.INF] failed", "Access is denied.", kFailed,
        kUninstalled},
       {kPleaseWait, kUninstalled},
       1},
      {"SecondPassFolderBlocked",
       [](InstallationTest& t) {
         fs::create_directories(t.HostPath(kInstall));
         WriteTextFile(t.HostPath(kInstall + "\\temp"), "a file where a folder goes");
         return t.Product();
       },
       {Extracted(kInstall + "\\Q7MigrationExt.dll"),
        "Directory creation failed during extraction", "?", "Path \"" + kInstall + "\\temp\"",
        kFailed, kUninstalled},
       {kPleaseWait, kUninstalled},
       1},
      {"SecondPassRegistryKeyReadOnly",
       [](InstallationTest& t) {
         platform::RegKey key;
         platform::RegCreateKeyEx(platform::HKEY_LOCAL_MACHINE, kServiceKey, 0,
                                  platform::KEY_ALL_ACCESS, key.Receive(), nullptr);
         // The key has to exist before it can be made read-only. The first pass gets by because
         // the script that writes to it is extracted in the second.
         platform::RegSetReadOnly(platform::HKEY_LOCAL_MACHINE, kServiceKey, true);
         return t.Product();
       },
       {"Creating registry keys", std::string("Opening Registry key") + kServiceKey,
        "Access is denied.", kFailed, kUninstalled},
       {kPleaseWait, kUninstalled},
       1},
      {"SecondPassFilterReportsZero",
       [](InstallationTest& t) { return t.Product("NDISInst_zero.exe"); },
       {"Creating aliases succeeded", "Driver installation failed", "?", kFailed, kUninstalled},
       {"Driver installation failed!", kPleaseWait, kUninstalled},
       1},
      {"SecondPassNoShellExtension",
       [](InstallationTest& t) {
         // The record is missing from the package, so nothing fails during extraction; the
         // registry step then finds no DLL to load and reports its full path.
         return InstallationTest::Without(t.Product(), "Q7MigrationExt.dll");
       },
       {"Creating registry keys", "ladlibrary::failed to register migrate shell extension",
        "The specified module could not be found.",
        "Path \"" + kInstall + "\\Q7MigrationExt.dll\"", kFailed, kUninstalled},
       {kPleaseWait, kUninstalled},
       1},
      {"SecondPassBadSetupScript",
       [](InstallationTest& t) {
         return InstallationTest::Replacing(t.Product(), "Builder_glaven.txt",
                                            "REGISTRY_SECTION\n|broken|\n");
       },
       {"Creating registry keys", "Setup Error! Unexpected error occured",
        kInstall + "\\temp\\Builder_glaven.txt, line 2: the line starts with a delimiter",
        kFailed, kUninstalled},
       {"Unexpected error occured", kPleaseWait, kUninstalled},
       1},
      {"SecondPassSetupScriptGrammar",
       [](InstallationTest& t) {
         return InstallationTest::Replacing(t.Product(), "Builder_glaven.txt",
                                            "* the registry\nREGISTRY_SECTION\nDELETEKEY|HKLM|X|\n");
       },
       {"Creating registry keys", "Setup Error! Unexpected error occured", "Bad operation string",
        "File \"" + kInstall + "\\temp\\Builder_glaven.txt\", line 3", kFailed, kUninstalled},
       {"Unexpected error occured", kPleaseWait, kUninstalled},
       1},
      {"SecondPassWithoutCleanupProgram",
       [](InstallationTest& t) {
         // Needs two obstacles: the read-only file makes the installation fail, and the missing
         // program makes the cleanup fail to start. That adds one line to the report, while the
         // box about the finished uninstall is still shown and the count of cleanup runs stays 0.
         MakeReadOnlyFile(t, kInstall + "\\temp\\NETIP.INF");
         return InstallationTest::Without(t.Product(), "q7clean_glaven.exe");
       },
       {"Access is denied.", kFailed,
        "Cleanup program \"" + kInstall +
            "\\q7clean_glaven.exe\" could not be started: The system cannot find the file "
            "specified.",
        kUninstalled},
       {kPleaseWait, kUninstalled},
       0},
  };
  return cases;
}

// Googletest finds this function by its name and argument type and uses it to print the parameter,
// which would otherwise appear as raw bytes.
void PrintTo(const FailureCase& c, std::ostream* os) { *os << c.name; }

class FailureTest : public InstallationTest, public testing::WithParamInterface<FailureCase> {};

void MakeReadOnlyFile(InstallationTest& t, const std::string& path) {
  // Makes the parent folders first, since nothing is installed yet when a case prepares the
  // machine. The file functions take the host path and SetFileAttributes the Windows path of the
  // same file.
  fs::create_directories(fs::path(t.HostPath(path)).parent_path());
  WriteTextFile(t.HostPath(path), "old");
  ASSERT_TRUE(platform::SetFileAttributes(path, platform::FILE_ATTRIBUTE_READONLY));
}

TEST_P(FailureTest, EndsTheReport) {
  const FailureCase& c = GetParam();
  const std::string package = BuildPackage(c.prepare(*this));
  RecordingHost host;
  CInstallationEngine engine(host, host.list, false, std::nullopt, package);
  engine.RunInstallation();

  const std::vector<std::string> lines = host.Lines();
  // Has to be an ASSERT: with fewer lines than the case expects, lines.end() - c.tail.size() below
  // would point before the beginning.
  ASSERT_GE(lines.size(), c.tail.size()) << testing::PrintToString(lines);
  const std::vector<std::string> tail(lines.end() - c.tail.size(), lines.end());
  for (size_t i = 0; i < c.tail.size(); ++i) {
    if (c.tail[i] == "?") continue;
    EXPECT_EQ(tail[i], c.tail[i]) << testing::PrintToString(lines);
  }
  // The last row is of the error kind in every case, also where its text says that the uninstall
  // completed.
  EXPECT_EQ(host.Kinds().back(), EVENT_ERROR);
  EXPECT_EQ(host.boxes, c.boxes);
  // Each box by its stable id, which an answering host goes by.
  const std::map<std::string, PromptId> ids = {
      {"Driver installation failed!", PromptId::DriverInstallFailed},
      {"Unexpected error occured", PromptId::UnexpectedError},
      {kPleaseWait, PromptId::SetupFailed},
      {kUninstalled, PromptId::UninstallDone}};
  std::vector<PromptId> expectedIds;
  for (const std::string& box : c.boxes) expectedIds.push_back(ids.at(box));
  EXPECT_EQ(host.prompts, expectedIds);
  EXPECT_EQ(CleanupRuns(), c.cleanupRuns);
  // Searching backwards from position 0 can match only at the start, so this is a test for the
  // prefix.
  const bool firstPass = c.name.rfind("FirstPass", 0) == 0;
  EXPECT_TRUE(engine.IsFailed());
  EXPECT_EQ(engine.IsAdminPass(), firstPass);
  EXPECT_EQ(engine.GetOutcome(),
            firstPass ? RunOutcome::FailedFirstPass : RunOutcome::FailedSecondPass);
  EXPECT_EQ(engine.GetFinishAction(), FinishAction::None);
  EXPECT_EQ(host.nextEnabled, 1);
  EXPECT_EQ(host.cancelEnabled, 0);
  // A run that got as far as the registry step leaves no setup script behind.
  if (c.name == "SecondPassRegistryKeyReadOnly" || c.name == "SecondPassNoShellExtension") {
    EXPECT_FALSE(Exists(kInstall + "\\temp\\Builder_glaven.txt"));
  }

  // OK closes the wizard without offering a restart.
  engine.OnFinish();
  // The list was complete before OnFinish, so an equal list now means that closing added no box.
  EXPECT_EQ(host.boxes, c.boxes);
  EXPECT_EQ(host.endResult, kDialogOk);
  EXPECT_EQ(platform::BootCount(), 0u);
}

INSTANTIATE_TEST_SUITE_P(Runs, FailureTest, testing::ValuesIn(FailureCases()),
                         [](const testing::TestParamInfo<FailureCase>& info) {
                           return info.param.name;
                         });

TEST_F(InstallationTest, ShortcutThatCannotBeWrittenIsOnlyAWarning) {
  // A folder standing where the link file goes.
  fs::create_directories(Host(kStartMenu + "\\Vorantis\\Glaven\\Glaven Admin.lnk"));
  RecordingHost host;
  Install(host, BuildPackage(Product()));
  const std::vector<std::string> lines = host.Lines();
  // Both passes create shortcuts, and the search stops at the line of the first. The two lines
  // after it are therefore those of the first pass, and the row index below is computed from the
  // same place.
  const auto shortcuts = std::find(lines.begin(), lines.end(), "Creating shortcuts");
  ASSERT_NE(shortcuts, lines.end());
  EXPECT_EQ(shortcuts[1], "Failed to create shortcut: \"" + kStartMenu +
                              "\\Vorantis\\Glaven\\Glaven Admin.lnk\"");
  EXPECT_EQ(host.list.GetRows()[shortcuts - lines.begin() + 1].nKind, EVENT_WARNING);
  EXPECT_EQ(shortcuts[2], "Creating shortcuts done");
  EXPECT_EQ(lines.back(), "*** Glaven SETUP COMPLETED SUCCESSFULLY ***");
}

// Finishing the wizard: which question, and whether the computer restarts.
TEST_F(InstallationTest, FinishAsksBeforeARestartAndReportsARefusedOne) {
  // Three engines are run once each and then finished several times under different conditions,
  // which saves an installation for every case. Each host has to stay with its own engine.
  RecordingHost installed, failed, silentFailed;
  CInstallationEngine succeeded(installed, installed.list, false, std::nullopt,
                                BuildPackage(Product()));
  succeeded.RunInstallation();
  ASSERT_EQ(succeeded.GetOutcome(), RunOutcome::Succeeded);
  // A package path that does not exist is the quickest way to a failed run: it ends in the first
  // pass with nothing installed.
  const std::string missing = work_ + "/no-such-setup.exe";
  CInstallationEngine firstPassFailed(failed, failed.list, false, std::nullopt, missing);
  CInstallationEngine silentRun(silentFailed, silentFailed.list, true, std::nullopt, missing);
  EXPECT_EQ(firstPassFailed.GetOutcome(), RunOutcome::NotRun);
  firstPassFailed.RunInstallation();
  silentRun.RunInstallation();
  ASSERT_EQ(firstPassFailed.GetOutcome(), RunOutcome::FailedFirstPass);

  struct Case {
    const char* name;
    CInstallationEngine& engine;
    RecordingHost& host;
    bool privilege;
    platform::BoxAnswer answer;
    FinishAction action;
    std::vector<PromptId> prompts;
    unsigned boots;
    int endResult;
  };
  using P = PromptId;
  // The action depends on the engine alone, the outcome on the answer and the privilege as well. A
  // refused restart adds the RebootFailed box, yet the wizard still ends with kDialogOk. The
  // silent run restarts without a question even after a failure, and the answer No has no effect
  // on it.
  const std::vector<Case> cases = {
      {"yes", succeeded, installed, true, platform::BoxAnswer::Yes,
       FinishAction::AskRestart, {P::RestartQuestion}, 1, kDialogOk},
      {"no", succeeded, installed, true, platform::BoxAnswer::No, FinishAction::AskRestart,
       {P::RestartQuestion}, 0, kDialogOk},
      {"failed", firstPassFailed, failed, true, platform::BoxAnswer::Yes,
       FinishAction::None, {}, 0, kDialogOk},
      {"no privilege", succeeded, installed, false, platform::BoxAnswer::Yes,
       FinishAction::AskRestart, {P::RestartQuestion, P::RebootFailed}, 0, kDialogOk},
      {"silent after a failure", silentRun, silentFailed, true, platform::BoxAnswer::No,
       FinishAction::ForceRestart, {}, 1, kDialogOk},
      {"silent, refused", silentRun, silentFailed, false, platform::BoxAnswer::No,
       FinishAction::ForceRestart, {P::RebootFailed}, 0, kDialogOk},
  };
  const std::map<PromptId, std::string> texts = {
      {P::RestartQuestion, "Computer must be restarted for changes to take effect! Restart?"},
      {P::RebootFailed, "System reboot failed. Please restart at a later time!"}};
  for (const Case& c : cases) {
    std::string error;
    ASSERT_TRUE(platform::SetMachineSetting("shutdown-privilege", c.privilege ? "yes" : "no",
                                            error));
    // The count goes on over all cases on the one machine, so each case compares the difference.
    // The host's records are cleared for the same reason.
    const unsigned bootsBefore = platform::BootCount();
    c.host.boxes.clear();
    c.host.prompts.clear();
    c.host.endResult = -1;
    c.host.answer = c.answer;
    EXPECT_EQ(c.engine.GetFinishAction(), c.action) << c.name;
    c.engine.OnFinish();
    EXPECT_EQ(c.host.prompts, c.prompts) << c.name;
    std::vector<std::string> boxes;
    for (PromptId id : c.prompts) boxes.push_back(texts.at(id));
    EXPECT_EQ(c.host.boxes, boxes) << c.name;
    EXPECT_EQ(platform::BootCount() - bootsBefore, c.boots) << c.name;
    EXPECT_EQ(c.host.endResult, c.endResult) << c.name;
  }
}

// The wizard's flow over the real engine, without a window: what the run tells its host reaches
// the buttons, and OK ends through the engine's restart question.
class NoWindow : public IWizardFace {
 public:
  void ShowPage(int) override {}
  void EnablePage(int, bool) override {}
  void EnableButton(WizardButton, bool) override {}
  void SetButtonCaption(WizardButton, const std::string&) override {}
  void ShowSkipBox(bool, bool) override {}
  void SetHeaderTexts(const std::string&, const std::string&) override {}
  void SetPageText(int, int, const std::string&) override {}
  void SetPageCheck(int, int, bool) override {}
  WizardControl FocusedControl() const override { return WizardControl::Elsewhere; }
  void FocusControl(WizardControl) override {}
  platform::BoxAnswer Ask(const Prompt& prompt) override {
    prompts.push_back(prompt.id);
    return prompt.buttons == platform::BoxButtons::YesNo ? platform::BoxAnswer::No
                                                         : platform::BoxAnswer::Ok;
  }
  void EndDialog(int result) override { endResult = result; }
  void OnRunStarting() override {}
  void ProcessPendingMessages() override { ++pendingCalls; }
  void OnStepStarting() override {}
  void WhileWaiting() override { ++waits; }
  void OnRunEnded() override {}

  std::vector<PromptId> prompts;
  int endResult = -1;
  int pendingCalls = 0;
  int waits = 0;  // while the filter installer ran
};

TEST_F(InstallationTest, TheWizardFlowRunsTheEngineAndEndsThroughItsRestartQuestion) {
  struct Case {
    const char* what;
    std::string package;
    RunOutcome outcome;
    std::vector<PromptId> prompts;  // from Finish to the end of the wizard
    int exitCode;
  };
  const std::vector<Case> cases = {
      {"installed", BuildPackage(Product()), RunOutcome::Succeeded, {PromptId::RestartQuestion},
       0},
      {"no package", work_ + "/no-such-setup.exe", RunOutcome::FailedFirstPass,
       {PromptId::SetupFailed}, 4},
  };
  for (const Case& c : cases) {
    NoWindow face;
    CWizardFlow flow(face, c.package);
    flow.Start();
    flow.GetLicensePage().SetAccepted(true);
    flow.OnNext();
    flow.OnNext();  // Finish
    EXPECT_EQ(flow.GetOutcome(), c.outcome) << c.what;
    EXPECT_TRUE(flow.IsButtonEnabled(WizardButton::Next)) << c.what;
    EXPECT_FALSE(flow.IsButtonEnabled(WizardButton::Cancel)) << c.what;
    EXPECT_FALSE(flow.IsButtonEnabled(WizardButton::Back)) << c.what;
    EXPECT_FALSE(flow.GetEventList().GetRows().empty()) << c.what;
    // The window keeps painting while the run waits for the filter installer.
    EXPECT_EQ(face.waits > 0, c.outcome == RunOutcome::Succeeded) << c.what;
    flow.OnNext();  // OK
    EXPECT_EQ(face.prompts, c.prompts) << c.what;
    EXPECT_EQ(face.endResult, kDialogOk) << c.what;
    EXPECT_EQ(flow.GetExitCode(), c.exitCode) << c.what;
  }
  EXPECT_EQ(platform::BootCount(), 0u) << "No to the restart question restarted";
}

}  // namespace
