#pragma once
// The installation engine: the installation state, the two passes over the package, the
// failure report and the end of the wizard. It holds no window; everything it needs of one goes
// through IInstallationHost, so the wizard is a thin view over it and a silent run needs no
// display. It reports into the event list it is handed.
//
// Threads: RunInstallation and OnFinish run on the interface thread and call the host from
// there; the extraction's writer threads only write new files (see CRecordExtraction).
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/package.h"
#include "installer/installation_host.h"
#include "installer/record_extraction.h"

class CEventList;
class CInstallException;
class CSetupError;

class CInstallationEngine : public IInstallationRun, private IPackageRecordHandler {
 public:
  // packagePath: the file that carries the package; empty means the running program's own file.
  // silentArgument is kept for a silent run and never read.
  CInstallationEngine(IInstallationHost& host, CEventList& list, bool bSilent,
                      std::optional<std::string> silentArgument = std::nullopt,
                      std::string packagePath = std::string());
  ~CInstallationEngine() override;

  // The whole run: both passes, the failure report and the final line. Run it once.
  void RunInstallation() override;
  // The end of the wizard: the restart question (or, silent, the forced restart) and EndDialog.
  // The wizard calls it only once its last page is shown.
  void OnFinish() override;

  RunOutcome GetOutcome() const override;
  // What OnFinish will do after this run.
  FinishAction GetFinishAction() const;

  bool IsFailed() const { return m_bFailed; }
  // True while the first pass runs, and after a run that failed in it.
  bool IsAdminPass() const { return m_bAdminPass; }
  bool IsSilent() const { return m_bSilent; }

 private:
  struct PassStep;
  void RunPass(ExtractionPass pass);
  void ExtractFromPackage();  // of the pass that runs
  void CreateRegistryKeys();
  void CreateShortcuts();
  void CreateAliases();
  void InstallDriver();

  // IPackageRecordHandler, for the pass's extraction.
  void OnRecordList(const std::vector<PackageRecord>& records) override;
  bool OnRecord(const char16_t* targetPath, const uint8_t* data, uint32_t size) override;
  bool OnMappedRecord(const char16_t* targetPath,
                      const std::shared_ptr<const platform::MappedView>& mapping,
                      const uint8_t* data, uint32_t size) override;
  bool CopiesLargeRecords() const override { return true; }
  bool OnLargeRecord(const char16_t* targetPath, platform::File& package, uint64_t dataOffset,
                     uint32_t size) override;

  void ReportInstallException(const CInstallException& e);
  // detail: the script error behind it, shown after the fixed row; null for anything else.
  void ReportUnexpectedException(const CSetupError* detail);
  void FinishRun();
  void RunCleanupProgram();

  IInstallationHost& m_host;
  CEventList& m_list;
  bool m_bFailed = true;
  bool m_bAdminPass = false;
  bool m_bSilent = false;
  bool m_bRun = false;
  std::optional<std::string> m_strSilentArgument;  // kept, never read
  std::string m_strPackagePath;
  ExtractionPass m_pass = ExtractionPass::Admin;     // the pass that runs
  std::unique_ptr<CRecordExtraction> m_pExtraction;  // of the pass that runs
  // Read once for the run: the machine's folders and the package's checked record list.
  std::unique_ptr<CPackagePathSymbols> m_pSymbols;
  std::optional<std::vector<PackageRecord>> m_records;
  COldFiles m_oldFiles;  // moved aside by either pass
  size_t m_nLeftOut = 0;  // records left out by the passes so far
  platform::DWORD m_leftOutError = platform::ERROR_SUCCESS;  // the first system error of theirs
  size_t m_nRecordIndex = 0;
  size_t m_nRecordCount = 0;
};

// Enables the shutdown privilege and asks for a forced restart; false when either is refused.
bool RestartComputer();
