#pragma once
// The installation wizard's behaviour, without a window: the page list and the current page,
// which of Back, Next and Cancel is enabled and how Next reads, the skip box, Enter and Escape,
// the exit question, the run started by Finish, the end of the wizard and the exit code. A face
// (IWizardFace) shows it and forwards the user's clicks and keys to the On... operations below.
//
// Threads: everything runs on the interface thread; the run blocks it and lets the face pump
// messages, so clicks may arrive here while the run goes on.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "installer/installation_host.h"
#include "installer/wizard_face.h"
#include "installer/wizard_pages.h"

class CWizardFlow : public IWizardFrame, private IInstallationHost {
 public:
  // Makes the run that Finish starts, reporting into the progress page's list.
  using RunMaker =
      std::function<std::unique_ptr<IInstallationRun>(IInstallationHost&, CEventList&)>;

  // The installation of the package in packagePath (empty: the program's own file).
  explicit CWizardFlow(IWizardFace& face, std::string packagePath = std::string());
  CWizardFlow(IWizardFace& face, const RunMaker& makeRun);
  ~CWizardFlow() override;
  CWizardFlow(const CWizardFlow&) = delete;
  CWizardFlow& operator=(const CWizardFlow&) = delete;

  // The face's window and its page windows exist: the pages initialise, the first one shows.
  void Start();

  // What the face forwards. Actions of a disabled button, and everything after the wizard has
  // ended, do nothing.
  void OnNext() override;
  void OnBack();
  void OnCancel() override;  // the Cancel button and the window's close box
  void OnSkip(bool checked);
  void OnEnterInPage();      // Enter with the focus inside the current page
  void OnEscape();           // Escape anywhere in the wizard: the current page decides
  void OnOkCommand() override;  // the dialog's OK command: OK on the last page

  // IWizardFrame (the pages')
  void EnableBack(bool enable) override;
  void EnableNext(bool enable) override;
  bool IsNextEnabled() const override { return m_bNextEnabled; }
  void SetHeaderTexts(const std::string& title, const std::string& subtitle) override;
  void SetPageText(int controlId, const std::string& text) override;

  int GetCurrentPage() const { return m_nCurrentPage; }
  int GetPageCount() const { return static_cast<int>(m_pages.size()); }
  CWizardPage& GetPage(int index) { return *m_pages[index]; }
  CLicensePageModel& GetLicensePage() { return *m_pLicense; }
  CSummaryPageModel& GetSummaryPage() { return *m_pSummary; }
  CProgressPageModel& GetProgressPage() { return *m_pProgress; }
  CEventList& GetEventList() { return m_pProgress->GetEventList(); }

  bool IsButtonEnabled(WizardButton button) const;
  const std::string& GetNextCaption() const { return m_strNextCaption; }
  bool IsSkipBoxShown() const { return m_bSkipShown; }
  bool IsSkipBoxChecked() const { return m_bSkipChecked; }

  bool HasEnded() const { return m_nEndResult != 0; }
  int GetEndResult() const { return m_nEndResult; }  // kDialogOk, kDialogCancel, 0 while open
  const IInstallationRun& GetRun() const { return *m_pRun; }
  RunOutcome GetOutcome() const { return m_pRun->GetOutcome(); }
  // What the process ends with once the wizard has closed.
  int GetExitCode() const;

 private:
  // The page m_nCurrentPage: its captions, skip box and activation, then the face shows it.
  void ShowCurrentPage();
  void SetNextCaption(const std::string& caption);
  void EnableButton(WizardButton button, bool enable);
  bool IsLastPage() const { return m_nCurrentPage == GetPageCount() - 1; }

  // IInstallationHost (the run's)
  platform::BoxAnswer Ask(const Prompt& prompt) override { return m_face.Ask(prompt); }
  void EnableCancel(bool enable) override { EnableButton(WizardButton::Cancel, enable); }
  void OnRecordProgress(size_t, size_t) override {}
  void ProcessPendingMessages() override { m_face.ProcessPendingMessages(); }
  void OnStepStarting() override { m_face.OnStepStarting(); }
  void EndDialog(int result) override;

  IWizardFace& m_face;
  std::vector<std::unique_ptr<CWizardPage>> m_pages;  // in display order
  CLicensePageModel* m_pLicense = nullptr;
  CSummaryPageModel* m_pSummary = nullptr;
  CProgressPageModel* m_pProgress = nullptr;
  std::unique_ptr<IInstallationRun> m_pRun;
  int m_nCurrentPage = 0;
  int m_nActivating = 0;  // the page whose OnActivatePage runs
  bool m_bBackEnabled = true;
  bool m_bNextEnabled = true;
  bool m_bCancelEnabled = true;
  std::string m_strNextCaption = "Next";
  bool m_bSkipShown = false;
  bool m_bSkipChecked = false;
  int m_nEndResult = 0;
};
