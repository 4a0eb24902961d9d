#pragma once
// The installation wizard's window: header strip, page area, Back, Next and Cancel. A thin face
// over CWizardFlow, which decides everything: this window draws what the flow tells it and
// forwards the clicks and keys.
#include <memory>
#include <string>
#include <vector>

#include <wx/dialog.h>
#include <wx/stopwatch.h>

#include "core/resource_ids.h"
#include "installer/wizard_face.h"
#include "installer/wizard_flow.h"
#include "installer/view/setup_page.h"

class wxButton;
class wxCheckBox;
class wxKeyEvent;
class CSetupFeedbackDlg;
class CStaticHeader;

class CQ7SetupDialog : public wxDialog, public IWizardFace {
 public:
  // packagePath: the file that carries the package; empty means the program's own file.
  explicit CQ7SetupDialog(std::string packagePath = std::string());
  ~CQ7SetupDialog() override;

  enum class Start { Ready, CancelledInNotice, WindowFailed };
  // Creates the window and its pages, hidden. runNotice: run the pre-setup notice first (before
  // any page exists); when the user cancels there, nothing more is made.
  Start Initialise(bool runNotice);
  // What the process ends with once the wizard has closed.
  int GetExitCode() const { return m_pFlow->GetExitCode(); }

  // IWizardFace
  void ShowPage(int index) override;
  void EnablePage(int index, bool enable) override;
  void EnableButton(WizardButton button, bool enable) override;
  void SetButtonCaption(WizardButton button, const std::string& caption) override;
  void ShowSkipBox(bool show, bool checked) override;
  void SetHeaderTexts(const std::string& title, const std::string& subtitle) override;
  void SetPageText(int page, int controlId, const std::string& text) override;
  void SetPageCheck(int page, int controlId, bool checked) override;
  WizardControl FocusedControl() const override;
  void FocusControl(WizardControl control) override;
  // A message box over the wizard; the tests answer in its place, by id.
  platform::BoxAnswer Ask(const Prompt& prompt) override;
  void EndDialog(int result) override;
  void OnRunStarting() override;
  void ProcessPendingMessages() override;
  void OnStepStarting() override;
  void WhileWaiting() override;
  void OnRunEnded() override;

  CWizardFlow& GetFlow() { return *m_pFlow; }
  const CWizardFlow& GetFlow() const { return *m_pFlow; }
  // For the window tests.
  int GetCurrentPageIndex() const { return m_pFlow->GetCurrentPage(); }
  CSetupPage* GetPage(int index) const { return m_pages[index]; }
  size_t GetPageCount() const { return m_pages.size(); }
  CSetupFeedbackDlg* GetProgressPage() const;
  bool HasEnded() const { return m_pFlow->HasEnded(); }
  // Keys and clicks dropped while the run was busy.
  int GetDroppedInput() const;
  int GetEndResult() const { return m_pFlow->GetEndResult(); }

 private:
  void CreateControls();
  // Lets the toolkit lay out and paint for frameMs milliseconds.
  void BringWindowUpToDate(int frameMs);
  void OnCharHook(wxKeyEvent& event);
  void OnClose(wxCloseEvent& event);
  bool IsInCurrentPage(wxWindow* window) const;
  // Lets every event queued so far through, the input among them to be dropped.
  void DrainQueuedInput();
  wxButton* Button(WizardButton button) const;

  std::unique_ptr<CWizardFlow> m_pFlow;
  std::vector<CSetupPage*> m_pages;  // the windows of the flow's pages, in display order
  CStaticHeader* m_pHeader = nullptr;
  wxCheckBox* m_pSkip = nullptr;
  wxButton* m_pBack = nullptr;
  wxButton* m_pNext = nullptr;
  wxButton* m_pCancel = nullptr;
  wxRect m_pageRect;
  wxStopWatch m_repaintClock;  // since the window was last brought up to date during a run
  // Installed from the start of the run until it has returned: drops the wizard's input.
  std::unique_ptr<class CBusyInputFilter> m_pBusyFilter;
  int m_nDroppedBefore = 0;  // by filters of earlier runs
};
