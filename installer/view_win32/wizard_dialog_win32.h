#pragma once
// The installation wizard as a Win32 dialog: the frame of template 132 with its header strip, and
// the pages of templates 130, 455 and 456 as child dialogs in its page area. A face over
// CWizardFlow: it draws what the flow says and forwards clicks and keys to it.
#include <windows.h>

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "installer/view_win32/header_strip_win32.h"
#include "installer/wizard_face.h"
#include "installer/wizard_flow.h"
#include "widgets/view_win32/window_icons_win32.h"

class CEventListView;

class CQ7SetupDialog : public IWizardFace {
 public:
  // Makes the flow over this face; the default installs the program's own package.
  using FlowMaker = std::function<std::unique_ptr<CWizardFlow>(IWizardFace&)>;
  explicit CQ7SetupDialog(FlowMaker makeFlow = FlowMaker());
  ~CQ7SetupDialog() override;
  CQ7SetupDialog(const CQ7SetupDialog&) = delete;
  CQ7SetupDialog& operator=(const CQ7SetupDialog&) = delete;

  enum class Start { Ready, CancelledInNotice, WindowFailed };
  // Creates the frame and its pages, hidden. runNotice: the pre-setup notice runs first, before
  // any page exists; when the user cancels there, nothing more is made.
  Start Initialise(bool runNotice);
  // Shows the wizard and runs it modally until it ends; then destroys the window.
  void RunModal();

  HWND GetHwnd() const { return m_hFrame; }
  HWND GetPageHwnd(int index) const { return m_pageWindows[index]; }
  CWizardFlow& GetFlow() { return *m_pFlow; }
  const CStaticHeader& GetHeader() const { return m_header; }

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
  platform::BoxAnswer Ask(const Prompt& prompt) override;
  void EndDialog(int result) override;
  void OnRunStarting() override;
  void ProcessPendingMessages() override;
  void OnStepStarting() override;
  void WhileWaiting() override;
  void OnRunEnded() override;

  // Messages dropped while the run was busy (input, and anything else but painting), for tests.
  int GetDroppedMessages() const { return m_nDropped.load(); }

 private:
  static INT_PTR CALLBACK FrameProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
  static INT_PTR CALLBACK PageProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
  INT_PTR OnFrameMessage(UINT message, WPARAM wParam, LPARAM lParam);
  INT_PTR OnPageMessage(HWND page, UINT message, WPARAM wParam, LPARAM lParam);
  void CreatePages();
  // Enter and Escape go to the flow before the dialog manager sees them. True when taken.
  bool PreTranslate(const MSG& msg);
  void Dispatch(MSG& msg);
  // While the run is busy: paints, drops everything else.
  void PaintOnly();
  // Drops the keys and clicks queued for this thread.
  void DropQueuedInput();
  void PaintNow();
  bool IsInCurrentPage(HWND window) const;
  HWND ButtonWindow(WizardButton button) const;

  FlowMaker m_makeFlow;
  std::unique_ptr<CWizardFlow> m_pFlow;
  HWND m_hFrame = nullptr;
  std::vector<HWND> m_pageWindows;  // in the flow's order
  std::unique_ptr<CEventListView> m_pEventView;
  CStaticHeader m_header;
  CWindowIcons m_icons;  // the frame's, destroyed after the frame
  int m_nShownPage = -1;
  bool m_bEnded = false;
  std::atomic<int> m_nDropped{0};  // read by tests from another thread
  DWORD m_runEndTime = 0;  // input stamped before it was typed during the run
  bool m_bRunEnded = false;
  bool m_bQuitPending = false;  // a WM_QUIT met during the run, posted again after it
  int m_nQuitCode = 0;
};
