#pragma once
// The installation wizard's behaviour, without a window: the page list and the current page,
// which of Back, Next and Cancel is enabled and how Next reads, the skip box, Enter and Escape,
// the exit question, the run started by Finish, the end of the wizard and the exit code. A face
// (IWizardFace) shows it and forwards the user's clicks and keys to the On... operations below.
//
// Threads: everything runs on the interface thread; the run blocks it and lets the face paint.
// From Finish until the run has returned the wizard takes nothing from the user: Cancel is
// disabled, and whatever the face forwards meanwhile is ignored.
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
  // noticeRunner: runs the pre-setup notice and says whether the user cancelled there.
  CWizardFlow(IWizardFace& face, const RunMaker& makeRun,
              std::function<bool()> noticeRunner = std::function<bool()>());
  ~CWizardFlow() override;
  CWizardFlow(const CWizardFlow&) = delete;
  CWizardFlow& operator=(const CWizardFlow&) = delete;

  // The pre-setup notice, while the face's window initialises and before any page exists.
  // True when the user cancelled there: the face then makes nothing more, and the exit code
  // says so.
  bool RunPreSetupNotice();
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
  // Enter or Escape, with the keyboard on `focus`. The flow always takes the key (the face
  // drops it): Escape is the page's; Enter on a frame button presses it, inside the page it is
  // the page's, anywhere else the OK command.
  void OnKey(WizardKey key, WizardControl focus);
  // Where the keyboard goes when the wizard's window first shows.
  WizardControl GetStartingFocus() const { return WizardControl::Page; }

  // IWizardFrame (the pages')
  void EnableBack(bool enable) override;
  void EnableNext(bool enable) override;
  bool IsNextEnabled() const override { return m_bNextEnabled; }
  void SetHeaderTexts(const std::string& title, const std::string& subtitle) override;
  void SetPageText(int controlId, const std::string& text) override;
  void SetPageCheck(const CWizardPage& page, int controlId, bool checked) override;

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
  // From Finish until the run has returned.
  bool IsRunning() const { return m_bRunning; }
  int GetEndResult() const { return m_nEndResult; }  // kDialogOk, kDialogCancel, 0 while open
  const IInstallationRun& GetRun() const { return *m_pRun; }
  RunOutcome GetOutcome() const { return m_pRun->GetOutcome(); }
  // What the process ends with once the wizard has closed, however it closed: a run that
  // succeeded but ended without its restart question being answered leaves the restart due.
  int GetExitCode() const;

 private:
  // The page m_nCurrentPage: its captions, skip box and activation, then the face shows it.
  void ShowCurrentPage();
  void SetNextCaption(const std::string& caption);
  void EnableButton(WizardButton button, bool enable);
  // The keyboard after a page change: it stays on Back or Next while they can be pressed again,
  // else goes to the page, or to Next when the page has nothing for it.
  void PlaceFocus();
  void RunInstallation();
  void Finish();
  int IndexOf(const CWizardPage& page) const;
  bool IsLastPage() const { return m_nCurrentPage == GetPageCount() - 1; }

  // IInstallationHost (the run's)
  platform::BoxAnswer Ask(const Prompt& prompt) override { return m_face.Ask(prompt); }
  void EnableCancel(bool enable) override { EnableButton(WizardButton::Cancel, enable); }
  void OnRecordProgress(size_t, size_t) override {}
  void ProcessPendingMessages() override { m_face.ProcessPendingMessages(); }
  void OnStepStarting() override { m_face.OnStepStarting(); }
  void WhileWaiting() override { m_face.WhileWaiting(); }
  void EndDialog(int result) override;

  IWizardFace& m_face;
  std::vector<std::unique_ptr<CWizardPage>> m_pages;  // in display order
  CLicensePageModel* m_pLicense = nullptr;
  CSummaryPageModel* m_pSummary = nullptr;
  CProgressPageModel* m_pProgress = nullptr;
  std::unique_ptr<IInstallationRun> m_pRun;
  std::function<bool()> m_noticeRunner;
  int m_nCurrentPage = 0;
  int m_nActivating = 0;  // the page whose OnActivatePage runs
  bool m_bBackEnabled = true;
  bool m_bNextEnabled = true;
  bool m_bCancelEnabled = true;
  std::string m_strNextCaption = "Next";
  bool m_bSkipShown = false;
  bool m_bSkipChecked = false;
  int m_nEndResult = 0;
  bool m_bRunning = false;
  bool m_bFinishCalled = false;  // the run's end (the restart question) has been asked
};
