#pragma once
// The installation engine: the installation state, the two passes over the package, the
// extraction of its records, the failure report and the end of the wizard. It holds no window;
// everything it needs of one goes through IInstallationHost, so the wizard is a thin view over
// it and a silent run needs no display.
#include <cstdint>
#include <optional>
#include <string>

#include "core/package.h"
#include "installer/installation_host.h"

class CEventList;
class CInstallException;

class CInstallationEngine : public IPackageRecordHandler {
 public:
  // packagePath: the file that carries the package; empty means the running program's own file.
  CInstallationEngine(IInstallationHost& host, bool bSilent,
                      std::optional<std::string> silentArgument = std::nullopt,
                      std::string packagePath = std::string());

  // The whole run: both passes, the failure report and the final line.
  void RunInstallation();
  // The first pass: the administration files and the start-menu shortcuts.
  void InstallAdminPart(CEventList& list);
  // The second pass: every other file, the system components, the registry, the shell extension.
  void InstallProduct(CEventList& list);
  // Second pass only: the setup script's registry section and the shell extension.
  void CreateRegistryKeys();
  void CreateShortcuts(CEventList& list);

  // The record handler of both passes.
  bool OnRecord(const char16_t* targetPath, const uint8_t* data, uint32_t size) override {
    return ExtractRecord(targetPath, data, size);
  }
  bool ExtractRecord(const char16_t* targetPath, const uint8_t* data, uint32_t size);
  // Writes through a temporary file and moves it into place (for a program that may be running).
  bool ReplaceInUseFile(const std::string& targetPath, const uint8_t* data, uint32_t size);
  // Moves targetPath aside to targetPath + "_old" (deleted at the next restart) and newFile in.
  bool RenameToOld(const std::string& newFile, const std::string& targetPath);

  // The end of the wizard: the restart question (or, silent, the forced restart) and EndDialog.
  void OnFinish();

  // Installation state.
  bool m_bFailed = true;
  bool m_bAdminPass = false;
  bool m_bSilent = false;
  std::optional<std::string> m_strSilentArgument;  // kept, never read

 private:
  void ReportInstallException(CEventList& list, const CInstallException& e);
  void ReportUnexpectedException(CEventList& list);
  void FinishRun(CEventList& list);
  void RunCleanupProgram(CEventList& list);
  void MakeTargetFolder(const std::string& folder);
  // False only when folderMayBeGone and the folder is missing; other failures throw.
  bool WriteRecordFile(const std::string& path, const uint8_t* data, uint32_t size,
                       bool folderMayBeGone);
  void ExtractFromPackage();

  IInstallationHost& m_host;
  std::string m_strPackagePath;
  std::optional<std::string> m_strLastFolder;  // made for the previous record of this pass
};

// The system's text for a result code, without its trailing line break; when the system has
// none, "IDispatch error #%d" for the dispatch range and "Unknown error 0x%0lX" otherwise.
std::string GetErrorMessageText(platform::HRESULT code);

// Enables the shutdown privilege and asks for a forced restart; false when either is refused.
bool RestartComputer();
