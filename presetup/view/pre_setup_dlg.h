#pragma once
// CPreSetupDlg: the notice's one dialog, a browser that fills it. A thin view: what may be shown
// and what the buttons do is CNavigationPolicy's and ActionForElementId's.
#include <memory>
#include <string>

#include <wx/dialog.h>

#include "core/resource_ids.h"
#include "presetup/navigation_policy.h"
#include "presetup/view/browser_events.h"

class CWindowMenu;
class wxWebView;
class wxWebViewEvent;

// Command of the About item (the Windows system menu's).
constexpr int kAboutCommand = IDM_ABOUTBOX;
// String 101.
constexpr char kAboutItemText[] = "&About GlavenPreSetup...";
// Icon 128 of the program file: the window's icons and the About box's.
constexpr int kProgramIconNumber = IDR_PRESETUP_ICON;
// The name under which the pages' clicks reach us.
constexpr char kClickMessageHandler[] = "glavenNotice";

class CPreSetupDlg : public wxDialog, private IBrowserEvents {
 public:
  // messagePageUrl: the maker's message page; modulePath: the program file whose pages and icon
  // are shown (Windows path).
  CPreSetupDlg(wxWindow* parent, const std::string& messagePageUrl, const std::string& modulePath);
  ~CPreSetupDlg() override;

  wxWebView* GetBrowser() const { return m_pBrowser; }
  const CNavigationPolicy& GetPolicy() const { return m_policy; }

  // The window's menu: Close and About.
  CWindowMenu& GetWindowMenu() { return *m_pWindowMenu; }

 private:
  bool OnBeforeNavigate(const std::string& url) override;
  void OnNewWindow(const std::string& url) override;
  void OnLoadFailed(const std::string& url, bool cancelled) override;
  void OnLoadCommitted(const std::string& url, int httpStatus) override;
  void OnContextMenu() override;
  bool LoadLocalPage(const std::string& url, std::vector<uint8_t>& html) override;

  void OnDocumentComplete(wxWebViewEvent& event);
  void OnDocumentSize(wxWebViewEvent& event);
  void OnButtonClicked(wxWebViewEvent& event);
  void OnCharHook(wxKeyEvent& event);
  void OnMenuCommand(wxCommandEvent& event);
  void Navigate(const std::string& url);

  CNavigationPolicy m_policy;
  std::string m_strModulePath;
  std::unique_ptr<CWindowMenu> m_pWindowMenu;
  wxWebView* m_pBrowser = nullptr;
  bool m_bPageFailed = false;  // the page being loaded answered with an HTTP error
};
