#include "installer/installation.h"

#include <algorithm>
#include <thread>
#include <vector>

#include <fmt/printf.h>

#include "core/error_text.h"
#include "core/install_exception.h"
#include "core/path_symbols.h"
#include "core/product_files.h"
#include "core/registry_entry.h"
#include "core/setup_script.h"
#include "core/com_server.h"
#include "core/folder_tree.h"
#include "core/shortcut.h"
#include "core/special_folder_path.h"
#include "events/event_list.h"
#include "installer/process_values.h"
#include "installer/running_product.h"
#include "installer/system_components.h"
#include "platform/files.h"
#include "platform/special_folders.h"

namespace {

struct Shortcut {
  const char* file;         // in the start-menu folder
  const char* target;       // in the install folder
  const char* description;
};

const Shortcut kShortcuts[] = {
    {"\\Glaven Admin.lnk", kAdminUiName, "Glaven Administration"},
    {"\\Glaven Tutorial.lnk", kTutorialName, "Glaven Tutorial"},
};

constexpr char kStartMenuSubfolder[] = "\\Vorantis\\Glaven";

// The shortcut is written in the install folder's temporary folder (the user never looks there,
// its files inherit access that lets every user read them, and the next run writes over what a
// killed run left) and moved over the old one in one step: a run killed meanwhile leaves the old
// shortcut or the new one, and nothing beside it in the start menu. Without a staging path, or
// across drives, it is saved in place.
platform::HRESULT PlaceShortcut(const std::string& target, const std::string& description,
                                const std::string& linkPath, const std::string& stagingPath) {
  if (!stagingPath.empty() && CreateShortcut(target, description, stagingPath) >= 0) {
    if (platform::MoveFileEx(stagingPath, linkPath, platform::MOVEFILE_REPLACE_EXISTING))
      return platform::S_OK;
    const platform::DWORD error = platform::GetLastError();
    platform::DeleteFile(stagingPath);
    if (error != platform::ERROR_NOT_SAME_DEVICE) return platform::HResultFromWin32(error);
  }
  return CreateShortcut(target, description, linkPath);
}

// Earlier builds wrote each shortcut beside itself first, as NAME.glaven-tmp-PID, and a run
// killed then left that file in the start menu: removed here.
void RemoveLeftoverShortcutCopies(const std::string& folder) {
  std::vector<platform::FindData> entries;
  if (!platform::ListFolder(folder, entries)) return;
  for (const platform::FindData& entry : entries) {
    if (entry.attributes & platform::FILE_ATTRIBUTE_DIRECTORY) continue;
    for (const Shortcut& shortcut : kShortcuts)
      if (entry.name.rfind(std::string(shortcut.file + 1) + ".glaven-tmp-", 0) == 0)
        platform::DeleteFile(folder + "\\" + entry.name);
  }
}

// Threads that write the new files of a pass while the lines are added in order. With a
// folder each (100 or 1,000 files a folder), four were 1.15x faster than three; where all
// share one folder, as fast as three.
constexpr size_t kFileWriters = 4;

// The writers beside the interface thread, never more than the other cores: with one core (or
// none known) the interface thread writes the files itself.
size_t FileWriters() {
  const unsigned cores = std::thread::hardware_concurrency();
  return cores > 1 ? std::min<size_t>(kFileWriters, cores - 1) : 0;
}

}  // namespace

// One step of a pass: its opening and closing rows (none when null), what it does and when.
struct CInstallationEngine::PassStep {
  enum When { BothPasses, FreshProductPass };
  const char* start;
  const char* done;
  void (CInstallationEngine::*run)();
  When when;
};

CInstallationEngine::CInstallationEngine(IInstallationHost& host, CEventList& list, bool bSilent,
                                         std::optional<std::string> silentArgument,
                                         std::string packagePath)
    : m_host(host),
      m_list(list),
      m_bSilent(bSilent),
      m_strSilentArgument(bSilent ? std::move(silentArgument) : std::nullopt),
      m_strPackagePath(std::move(packagePath)) {}

CInstallationEngine::~CInstallationEngine() = default;

void CInstallationEngine::RunInstallation() {
  m_bRun = true;
  m_bFailed = true;
  try {
    m_bAdminPass = true;
    RunPass(ExtractionPass::Admin);
    m_bFailed = false;
    m_bAdminPass = false;
    RunPass(ExtractionPass::Product);
    // Everything else is in place by now; but a record left out is a file missing.
    if (m_nLeftOut != 0)
      throw CInstallException(
          fmt::sprintf("Setup left out %d record(s) of the package", static_cast<int>(m_nLeftOut)),
          m_leftOutError);
    AddEvent(m_list, EVENT_INFO, "Setup completed without errors");
    m_bFailed = false;
    if (IsUpdateMode()) FinishUpdate();
  } catch (const CInstallException& e) {
    ReportInstallException(e);
  } catch (const CSetupError& e) {
    ReportUnexpectedException(&e);
  } catch (...) {
    ReportUnexpectedException(nullptr);
  }
  m_pExtraction.reset();
  FinishRun();
}

void CInstallationEngine::RunPass(ExtractionPass pass) {
  static const PassStep kSteps[] = {
      {"Extracting package content", "Extracting package finished",
       &CInstallationEngine::ExtractFromPackage, PassStep::BothPasses},
      {"Create Npfs aliases", "Creating aliases succeeded", &CInstallationEngine::CreateAliases,
       PassStep::FreshProductPass},
      {nullptr, nullptr, &CInstallationEngine::InstallDriver, PassStep::FreshProductPass},
      {"Creating registry keys", "Creating registry finished",
       &CInstallationEngine::CreateRegistryKeys, PassStep::BothPasses},
      {"Creating shortcuts", "Creating shortcuts done", &CInstallationEngine::CreateShortcuts,
       PassStep::BothPasses},
  };
  m_pass = pass;
  const bool update = IsUpdateMode();
  const bool product = pass == ExtractionPass::Product;
  if (product && update) AddEvent(m_list, EVENT_INFO, "Updating more recent version.");
  for (const PassStep& step : kSteps) {
    if (step.when == PassStep::FreshProductPass && (!product || update)) continue;
    if (step.start) AddEvent(m_list, EVENT_INFO, "%s", step.start);
    m_host.OnStepStarting();
    (this->*step.run)();
    if (step.done) AddEvent(m_list, EVENT_INFO, "%s", step.done);
  }
}

void CInstallationEngine::ExtractFromPackage() {
  if (!m_pSymbols) m_pSymbols = std::make_unique<CPackagePathSymbols>();
  m_pExtraction = std::make_unique<CRecordExtraction>(m_host, m_list, m_pass, m_pSymbols.get(),
                                                      FileWriters(), &m_oldFiles);
  m_nRecordIndex = 0;
  m_nRecordCount = 0;
  CSetupPackage package(m_strPackagePath, "", "");
  // Both passes walk the one list read (and checked) by the first.
  if (!m_records) m_records = package.ReadRecordList();
  try {
    package.EnumerateRecords(*this, *m_records);
  } catch (...) {
    // The records before the failure still end as they would have one by one: a failure of
    // theirs comes first.
    m_pExtraction->Finish();
    throw;
  }
  m_pExtraction->Finish();
  if (m_leftOutError == platform::ERROR_SUCCESS)
    m_leftOutError = m_pExtraction->GetFirstLeftOutError();
  m_nLeftOut += m_pExtraction->GetLeftOutCount();
  // The product pass is the last to need the list: the setup script's entries come next.
  if (m_pass == ExtractionPass::Product) m_records.reset();
}

void CInstallationEngine::OnRecordList(const std::vector<PackageRecord>& records) {
  const int osType = GetOsType();
  for (const PackageRecord& record : records)
    if (IsMeantFor(record.osCode, osType)) ++m_nRecordCount;
}

bool CInstallationEngine::OnRecord(const char16_t* targetPath, const uint8_t* data,
                                   uint32_t size) {
  m_host.OnRecordProgress(m_nRecordIndex++, m_nRecordCount);
  return m_pExtraction->ExtractRecord(targetPath, data, size);
}

bool CInstallationEngine::OnMappedRecord(const char16_t* targetPath,
                                         const std::shared_ptr<const platform::MappedView>& mapping,
                                         const uint8_t* data, uint32_t size) {
  m_host.OnRecordProgress(m_nRecordIndex++, m_nRecordCount);
  return m_pExtraction->ExtractMappedRecord(targetPath, mapping, data, size);
}

bool CInstallationEngine::OnLargeRecord(const char16_t* targetPath, platform::File& package,
                                        uint64_t dataOffset, uint32_t size) {
  m_host.OnRecordProgress(m_nRecordIndex++, m_nRecordCount);
  return m_pExtraction->ExtractRecordFromFile(targetPath, package, dataOffset, size);
}

void CInstallationEngine::CreateAliases() {
  const platform::DWORD result = CreateNpfsAliases();
  if (result != platform::ERROR_SUCCESS)
    throw CInstallException(GetWin32ErrorText(result));
}

void CInstallationEngine::InstallDriver() {
  if (!InstallNetworkFilter([this] { m_host.WhileWaiting(); })) {
    // The error that ended the step, not whatever the message box leaves behind.
    const platform::DWORD error = platform::GetLastError();
    m_host.Ask({PromptId::DriverInstallFailed, "Driver installation failed!",
                platform::BoxButtons::Ok, platform::BoxIcon::Error});
    throw CInstallException("Driver installation failed", error);
  }
}

void CInstallationEngine::CreateRegistryKeys() {
  if (m_bAdminPass) return;

  const std::string scriptPath = GetInstallTempFolder() + "\\" + kBuilderScriptName;
  CSetupScript script;
  script.Load(scriptPath);
  // The script has done its job once loaded; it must not stay behind on the computer.
  platform::DeleteFile(scriptPath);

  std::vector<ScriptEntry*> entries;
  script.GetEntries(ENTRY_REGISTRY, entries);
  for (ScriptEntry* entry : entries) entry->Execute();

  const std::string extension = GetInstallFolder() + "\\" + kShellExtensionName;
  const int result = RegisterComServer(extension);
  const platform::DWORD error = platform::GetLastError();
  if (result == -1)
    throw CInstallException("ladlibrary::failed to register migrate shell extension", error,
                            extension);
  if (result == -2)
    throw CInstallException("getprocaddress::failed to register migrate shell extension", error,
                            extension);
  if (result < 0) throw CInstallException(GetErrorMessageText(result), error, extension);
}

void CInstallationEngine::CreateShortcuts() {
  const std::string programs = GetSpecialFolderPath(platform::CSIDL_COMMON_PROGRAMS);
  // Without the common programs folder the folder below would be a relative path, made
  // wherever the setup happens to run: no folder then, and every shortcut is reported.
  const std::string folder = programs.empty() ? std::string() : programs + kStartMenuSubfolder;
  if (!folder.empty()) CreateFolderTree(folder);
  if (!m_bAdminPass) return;

  if (!folder.empty()) RemoveLeftoverShortcutCopies(folder);
  const std::string staging = GetInstallTempFolder();
  const bool canStage = CreateFolderTree(staging);
  for (const Shortcut& shortcut : kShortcuts) {
    const std::string linkPath = folder + shortcut.file;
    if (folder.empty() ||
        PlaceShortcut(GetInstallFolder() + "\\" + shortcut.target, shortcut.description, linkPath,
                      canStage ? staging + shortcut.file : std::string()) < 0)
      AddEvent(m_list, EVENT_WARNING, "Failed to create shortcut: \"%s\"", linkPath);
  }
}

RunOutcome CInstallationEngine::GetOutcome() const {
  if (!m_bRun) return RunOutcome::NotRun;
  if (!m_bFailed) return RunOutcome::Succeeded;
  return m_bAdminPass ? RunOutcome::FailedFirstPass : RunOutcome::FailedSecondPass;
}

FinishAction CInstallationEngine::GetFinishAction() const {
  if (m_bSilent) return FinishAction::ForceRestart;
  if (m_bFailed || m_bAdminPass) return FinishAction::None;
  return IsUpdateMode() ? FinishAction::NotifyRestart : FinishAction::AskRestart;
}

void CInstallationEngine::OnFinish() {
  const Prompt rebootFailed{PromptId::RebootFailed,
                            "System reboot failed. Please restart at a later time!"};
  const FinishAction action = GetFinishAction();
  if (action == FinishAction::ForceRestart) {
    m_host.EndDialog(kDialogOk);
    // Forced whatever the outcome; a refused restart is only worth a note on standard error.
    if (!RestartComputer()) m_host.Ask(rebootFailed);
    return;
  }
  if (action == FinishAction::None) {
    m_host.EndDialog(kDialogOk);
    return;
  }
  bool restart = true;
  if (action == FinishAction::NotifyRestart) {
    m_host.Ask({PromptId::UpdateRestartNotice,
                "Computer restarts now in order changes to take effect! \r\n\r\nPlease save and "
                "close all opened applications."});
  } else {
    restart = m_host.Ask({PromptId::RestartQuestion,
                          "Computer must be restarted for changes to take effect! Restart?",
                          platform::BoxButtons::YesNo}) == platform::BoxAnswer::Yes;
  }
  if (restart && !RestartComputer()) m_host.Ask(rebootFailed);
  m_host.EndDialog(kDialogOk);
}
