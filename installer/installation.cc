#include "installer/installation.h"

#include <vector>

#include "core/install_exception.h"
#include "core/registry_entry.h"
#include "core/setup_script.h"
#include "core/system_helpers.h"
#include "installer/process_values.h"
#include "installer/running_product.h"
#include "installer/system_components.h"
#include "events/event_list.h"
#include "platform/files.h"
#include "platform/special_folders.h"

namespace {

struct ShortcutSpec {
  const char* file;         // in the start-menu folder
  const char* target;       // in the install folder
  const char* description;
};

const ShortcutSpec kShortcuts[] = {
    {"\\Glaven Admin.lnk", "\\GlavenUI.exe", "Glaven Administration"},
    {"\\Glaven Tutorial.lnk", "\\glaven_tutorial\\GlavenTutorial.exe", "Glaven Tutorial"},
};

constexpr char kSetupScriptName[] = "\\Builder_glaven.txt";
constexpr char kShellExtensionName[] = "\\Q7MigrationExt.dll";
constexpr char kStartMenuSubfolder[] = "\\Vorantis\\Glaven";

}  // namespace

CInstallationEngine::CInstallationEngine(IInstallationHost& host, bool bSilent,
                                         std::optional<std::string> silentArgument,
                                         std::string packagePath)
    : m_bFailed(true),
      m_bAdminPass(false),
      m_bSilent(bSilent),
      m_strSilentArgument(bSilent ? std::move(silentArgument) : std::nullopt),
      m_host(host),
      m_strPackagePath(std::move(packagePath)) {}

void CInstallationEngine::RunInstallation() {
  m_bFailed = true;
  CEventList& list = m_host.GetEventList();
  if (m_bSilent) list.SetFileMode();
  try {
    m_bAdminPass = true;
    InstallAdminPart(list);
    m_bAdminPass = false;
    InstallProduct(list);
  } catch (const CInstallException& e) {
    ReportInstallException(list, e);
  } catch (...) {
    ReportUnexpectedException(list);
  }
  FinishRun(list);
}

void CInstallationEngine::ExtractFromPackage() {
  m_strLastFolder.reset();
  CSetupPackage package(m_strPackagePath, "", "");
  package.EnumerateRecords(this);
}

void CInstallationEngine::InstallAdminPart(CEventList& list) {
  AddEvent(list, EVENT_INFO, "Extracting package content");
  ExtractFromPackage();
  AddEvent(list, EVENT_INFO, "Extracting package finished");

  AddEvent(list, EVENT_INFO, "Creating registry keys");
  CreateRegistryKeys();
  AddEvent(list, EVENT_INFO, "Creating registry finished");

  AddEvent(list, EVENT_INFO, "Creating shortcuts");
  CreateShortcuts(list);
  AddEvent(list, EVENT_INFO, "Creating shortcuts done");

  m_bFailed = false;
}

void CInstallationEngine::InstallProduct(CEventList& list) {
  const bool update = IsUpdateMode();
  if (update) AddEvent(list, EVENT_INFO, "Updating more recent version.");

  AddEvent(list, EVENT_INFO, "Extracting package content");
  ExtractFromPackage();
  AddEvent(list, EVENT_INFO, "Extracting package finished");

  if (!update) {
    AddEvent(list, EVENT_INFO, "Create Npfs aliases");
    const platform::DWORD result = CreateNpfsAliases();
    if (result != platform::ERROR_SUCCESS)
      throw CInstallException(GetErrorMessageText(platform::HResultFromWin32(result)));
    AddEvent(list, EVENT_INFO, "Creating aliases succeeded");

    if (!InstallNetworkFilter()) {
      // The error that ended the step, not whatever the message box leaves behind.
      const platform::DWORD error = platform::GetLastError();
      m_host.ShowMessage("Driver installation failed!", platform::BoxButtons::Ok,
                         platform::BoxIcon::Error);
      throw CInstallException("Driver installation failed", error);
    }
  }

  AddEvent(list, EVENT_INFO, "Creating registry keys");
  CreateRegistryKeys();
  AddEvent(list, EVENT_INFO, "Creating registry finished");

  AddEvent(list, EVENT_INFO, "Creating shortcuts");
  CreateShortcuts(list);
  AddEvent(list, EVENT_INFO, "Creating shortcuts done");

  AddEvent(list, EVENT_INFO, "Setup completed without errors");
  m_bFailed = false;

  if (update) FinishUpdate();
}

void CInstallationEngine::CreateRegistryKeys() {
  if (m_bAdminPass) return;

  const std::string scriptPath = GetInstallTempFolder() + kSetupScriptName;
  CSetupScript script;
  script.Load(scriptPath);
  // The script has done its job once loaded; it must not stay behind on the computer.
  platform::DeleteFile(scriptPath);

  std::vector<ScriptEntry*> entries;
  script.GetEntries(ENTRY_REGISTRY, entries);
  for (ScriptEntry* entry : entries) entry->Execute();

  const int result = RegisterComServer(GetInstallFolder() + kShellExtensionName);
  if (result == -1)
    throw CInstallException("ladlibrary::failed to register migrate shell extension");
  if (result == -2)
    throw CInstallException("getprocaddress::failed to register migrate shell extension");
  if (result < 0) throw CInstallException(GetErrorMessageText(result));
}

void CInstallationEngine::CreateShortcuts(CEventList& list) {
  const std::string programs = GetSpecialFolderPath(platform::CSIDL_COMMON_PROGRAMS);
  // Without the common programs folder the folder below would be a relative path, made
  // wherever the setup happens to run: no folder then, and every shortcut is reported.
  const std::string folder = programs.empty() ? std::string() : programs + kStartMenuSubfolder;
  if (!folder.empty()) CreateFolderTree(folder);
  if (!m_bAdminPass) return;

  for (const ShortcutSpec& shortcut : kShortcuts) {
    const std::string linkPath = folder + shortcut.file;
    if (folder.empty() ||
        CreateShortcut(GetInstallFolder() + shortcut.target, shortcut.description, linkPath) < 0)
      AddEvent(list, EVENT_WARNING, "Failed to create shortcut: \"%s\"", linkPath);
  }
}

void CInstallationEngine::OnFinish() {
  if (m_bSilent) {
    m_host.EndDialog(kDialogOk);
    // Forced whatever the outcome; a refused restart is only worth a note on standard error.
    if (!RestartComputer())
      m_host.ShowMessage("System reboot failed. Please restart at a later time!",
                         platform::BoxButtons::Ok);
    return;
  }
  if (!m_host.IsLastPageShown()) return;
  if (m_bFailed || m_bAdminPass) {
    m_host.EndDialog(kDialogOk);
    return;
  }
  bool restart;
  if (IsUpdateMode()) {
    m_host.ShowMessage(
        "Computer restarts now in order changes to take effect! \r\n\r\nPlease save and close "
        "all opened applications.",
        platform::BoxButtons::Ok);
    restart = true;
  } else {
    restart = m_host.ShowMessage("Computer must be restarted for changes to take effect! Restart?",
                                 platform::BoxButtons::YesNo) == platform::BoxAnswer::Yes;
  }
  if (restart && !RestartComputer())
    m_host.ShowMessage("System reboot failed. Please restart at a later time!",
                       platform::BoxButtons::Ok);
  m_host.EndDialog(kDialogOk);
}
