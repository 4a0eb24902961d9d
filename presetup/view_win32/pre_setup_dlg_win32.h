#pragma once
// CPreSetupDlg on Windows: dialog 102 with the system's web browser control over its client
// area. A thin view: what may be shown, what a click does and the size a page takes are
// CNavigationPolicy's, ActionForElementId's and SizeForDocument's; this only forwards.
#include <string>

#include <windows.h>

#include "presetup/navigation_policy.h"
#include "presetup/view_win32/browser_host_win32.h"

class CPreSetupDlg : protected IBrowserEvents {
 public:
  // Whether the dialog needs the HTML engine to exist before it takes the browser: the program
  // does; a test that looks at what the control alone reports does not.
  enum class Engine { Required, NotRequired };

  // messagePageUrl: the maker's message page; modulePath: this program's file (pages, icon).
  CPreSetupDlg(std::string messagePageUrl, std::string modulePath);
  ~CPreSetupDlg() override;

  // Creates the dialog, hidden, with the browser asked for the start page. False when the
  // browser cannot show pages here: no HTML engine (Engine::Required), the control cannot be
  // created or activated, or it refuses the first navigation. The notice is then shown natively.
  bool Create(Engine engine = Engine::Required);
  // Shows the dialog and runs it until it ends: IDOK (continue, skip) or IDCANCEL.
  int RunModal();

  HWND GetWindow() const { return m_hDialog; }
  const CNavigationPolicy& GetPolicy() const { return m_policy; }

 protected:
  bool OnBeforeNavigate(const std::string& url) override;
  bool OnNavigateError(const std::string& url, long status) override;
  void OnDocumentComplete(const std::string& url) override;
  void OnNewWindow(const std::string& url) override;
  void OnButtonClicked(const std::string& id) override;
  // Navigations asked for inside the browser's events run once the event has returned.
  void NavigateLater(const std::string& url);

 private:
  static INT_PTR CALLBACK DialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
  INT_PTR OnMessage(UINT message, WPARAM wParam, LPARAM lParam);
  void End(int result);

  CNavigationPolicy m_policy;
  std::string m_strModulePath;
  std::string m_strPendingUrl;
  CBrowserHost m_browser;
  HWND m_hDialog = nullptr;
  HICON m_hBigIcon = nullptr;
  HICON m_hSmallIcon = nullptr;
  int m_nResult = 0;
  bool m_bEnded = false;
};
