#pragma once
// The installation wizard: header strip, page area, Back, Next and Cancel. A thin view over the
// installation engine: it shows the pages, routes the buttons and keys, and lends the engine its
// buttons, its progress page and its message boxes.
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <wx/dialog.h>
#include <wx/stopwatch.h>

#include "installer/installation.h"
#include "installer/installation_host.h"
#include "installer/view/setup_page.h"

class wxButton;
class wxCheckBox;
class wxKeyEvent;
class CSetupFeedbackDlg;

class CQ7SetupDialog : public wxDialog, public ISetupFrame, public IInstallationHost {
 public:
  enum {
    IDC_CANCEL = 2, IDC_BACK = 3, IDC_NEXT = 4,
    IDC_PAGE_AREA = 1007, IDC_HEADER = 1008, IDC_SKIP = 1018
  };
  static constexpr int kTemplate = 132;

  // packagePath: the file that carries the package; empty means the program's own file.
  explicit CQ7SetupDialog(std::string packagePath = std::string());
  ~CQ7SetupDialog() override;

  enum class Start { Ready, CancelledInNotice, WindowFailed };
  // Creates the window and its pages, hidden. runNotice: run the pre-setup notice first (before
  // any page exists); when the user cancels there, nothing more is made.
  Start Initialise(bool runNotice);
  // What the process ends with once the wizard has closed.
  int GetExitCode() const;

  void ShowPage(int index);
  void OnBack();
  void OnSkip();

  // ISetupFrame
  void EnableBack(bool enable) override;
  void EnableNext(bool enable) override;
  bool IsNextEnabled() const override;
  void OnNext() override;
  void OnCancel() override;
  void OnOkCommand() override;
  CStaticHeader* GetHeader() override { return m_pHeader; }

  // IInstallationHost
  platform::BoxAnswer Ask(const Prompt& prompt) override;
  void EnableCancel(bool enable) override;
  void OnRecordProgress(size_t index, size_t count) override {}
  void ProcessPendingMessages() override;
  void OnStepStarting() override;
  void EndDialog(int result) override;
  CEventList& GetEventList();

  // For the window tests.
  int GetCurrentPageIndex() const { return m_nCurrentPage; }
  CSetupPage* GetPage(int index) const { return m_pages[index].first; }
  size_t GetPageCount() const { return m_pages.size(); }
  CSetupFeedbackDlg* GetProgressPage() const;
  const CInstallationEngine& GetEngine() const { return *m_pEngine; }
  bool HasEnded() const { return m_nEndResult != 0; }
  int GetEndResult() const { return m_nEndResult; }

 protected:
  // A message box over the wizard; the tests answer in its place, by id. The engine's boxes
  // carry their prompt id; the frame's own exit question has none.
  virtual platform::BoxAnswer AskUser(std::optional<PromptId> id, const std::string& text,
                                      platform::BoxButtons buttons, platform::BoxIcon icon);

 private:
  void CreateControls();
  void SetWindowIcon();
  // Lets the toolkit lay out and paint for frameMs milliseconds.
  void BringWindowUpToDate(int frameMs);
  void OnCharHook(wxKeyEvent& event);
  void OnClose(wxCloseEvent& event);
  CSetupPage* CurrentPage() const { return m_pages[m_nCurrentPage].first; }
  bool IsInCurrentPage(wxWindow* window) const;

  std::unique_ptr<CInstallationEngine> m_pEngine;
  int m_nCurrentPage = 0;
  std::vector<std::pair<CSetupPage*, int>> m_pages;  // page, template number; in display order
  CStaticHeader* m_pHeader = nullptr;
  wxCheckBox* m_pSkip = nullptr;
  wxButton* m_pBack = nullptr;
  wxButton* m_pNext = nullptr;
  wxButton* m_pCancel = nullptr;
  wxRect m_pageRect;
  wxStopWatch m_repaintClock;  // since the window was last brought up to date during a run
  int m_nEndResult = 0;  // kDialogOk or kDialogCancel once ended
};
