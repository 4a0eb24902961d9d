#include "presetup/view/pre_setup_dlg.h"

#include <cstdio>

#include <wx/display.h>
#include <wx/menu.h>
#include <wx/sizer.h>
#include <wx/utils.h>
#include <wx/webview.h>

#include "presetup/cancel_event.h"
#include "presetup/local_pages.h"
#include "presetup/notice_clicks.h"
#include "presetup/notice_size.h"
#include "widgets/view/about_box.h"
#include "widgets/view/program_icon.h"
#include "widgets/view/window_menu.h"

namespace {

// Every click on an element of class "Buttons" (or inside one) reaches us with the element's id.
// Capturing, so that a page's own handlers cannot keep it from us.
constexpr char kClickScript[] =
    "document.addEventListener('click', function (event) {"
    "  for (var node = event.target; node; node = node.parentNode) {"
    "    if (node.classList && node.classList.contains('Buttons')) {"
    "      if (node.id) window.webkit.messageHandlers.glavenNotice.postMessage(node.id);"
    "      return;"
    "    }"
    "  }"
    "}, true);";

// The document's width, and its height without the window's: the root element's own height,
// margins included (WebKit's scroll height never goes below the window's).
constexpr char kSizeScript[] =
    "[document.documentElement.scrollWidth,"
    " Math.ceil(document.documentElement.getBoundingClientRect().height"
    "  + parseFloat(getComputedStyle(document.documentElement).marginTop)"
    "  + parseFloat(getComputedStyle(document.documentElement).marginBottom))].join(',')";

}  // namespace

CPreSetupDlg::CPreSetupDlg(wxWindow* parent, const std::string& messagePageUrl,
                           const std::string& modulePath)
    : wxDialog(parent, wxID_ANY, "PreSetup", wxDefaultPosition, wxDefaultSize,
               wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX),
      m_policy(messagePageUrl, modulePath),
      m_strModulePath(modulePath) {
  SetIcons(LoadProgramIcons(kProgramIconNumber, modulePath));
  SetClientSize(ConvertDialogToPixels(wxSize(350, 281)));

  RegisterLocalPageScheme();
  m_pBrowser = wxWebView::New();
  // The start page is only asked for: its request is the first, which becomes the message page.
  m_pBrowser->Create(this, wxID_ANY, m_policy.LocalPageUrl(kAntiVirusPage));
  AttachBrowserEvents(m_pBrowser, this);
  m_pBrowser->AddScriptMessageHandler(kClickMessageHandler);
  m_pBrowser->AddUserScript(kClickScript);

  auto* sizer = new wxBoxSizer(wxVERTICAL);
  sizer->Add(m_pBrowser, 1, wxEXPAND);
  SetSizer(sizer);

  m_pBrowser->Bind(wxEVT_WEBVIEW_LOADED, &CPreSetupDlg::OnDocumentComplete, this);
  m_pBrowser->Bind(wxEVT_WEBVIEW_SCRIPT_RESULT, &CPreSetupDlg::OnDocumentSize, this);
  m_pBrowser->Bind(wxEVT_WEBVIEW_SCRIPT_MESSAGE_RECEIVED, &CPreSetupDlg::OnButtonClicked, this);
  Bind(wxEVT_CHAR_HOOK, &CPreSetupDlg::OnCharHook, this);
  // Alt+Space and the context-menu keys; right clicks over the page come through the browser.
  m_pWindowMenu = std::make_unique<CWindowMenu>(this);
  m_pWindowMenu->AppendSeparator();
  m_pWindowMenu->Append(kAboutCommand, kAboutItemText);
  Bind(wxEVT_MENU, &CPreSetupDlg::OnMenuCommand, this);
  CentreOnScreen();
}

CPreSetupDlg::~CPreSetupDlg() {
  // The browser outlives this part of the dialog by a little; it must not call into it.
  if (m_pBrowser) DetachBrowserEvents(m_pBrowser, this);
}

bool CPreSetupDlg::OnBeforeNavigate(const std::string& url) {
  const NavigationDecision decision = m_policy.BeforeNavigate(url);
  if (decision.verdict == NavigationVerdict::Redirect) {
    const std::string target = decision.redirectUrl;
    CallAfter([this, target] { Navigate(target); });
  }
  return decision.verdict == NavigationVerdict::Allow;
}

void CPreSetupDlg::Navigate(const std::string& url) { m_pBrowser->LoadURL(wxString::FromUTF8(url)); }

void CPreSetupDlg::OnNewWindow(const std::string& url) {
  if (OpensInUserBrowser(url)) wxLaunchDefaultBrowser(wxString::FromUTF8(url));
}

void CPreSetupDlg::OnLoadFailed(const std::string& url, bool cancelled) {
  if (const auto fallback = m_policy.OnNavigateError(url, cancelled)) {
    const std::string target = *fallback;
    CallAfter([this, target] { Navigate(target); });
  }
}

void CPreSetupDlg::OnLoadCommitted(const std::string& url, int httpStatus) {
  m_bPageFailed = httpStatus >= 400;
  if (m_bPageFailed) OnLoadFailed(url, false);
}

void CPreSetupDlg::OnContextMenu() {
  CallAfter([this] { m_pWindowMenu->Show(ScreenToClient(wxGetMousePosition())); });
}

bool CPreSetupDlg::LoadLocalPage(const std::string& url, std::vector<uint8_t>& html) {
  return ::LoadLocalPage(url, m_strModulePath, html);
}

void CPreSetupDlg::OnDocumentComplete(wxWebViewEvent& event) {
  const std::string url = m_pBrowser->GetCurrentURL().utf8_string();
  // After a failed load the browser reports an empty page; an error answer is no document of
  // ours either.
  if (url.empty() || m_bPageFailed) return;
  m_policy.OnPageLoaded(url);
  m_pBrowser->RunScriptAsync(kSizeScript);
}

void CPreSetupDlg::OnDocumentSize(wxWebViewEvent& event) {
  int width = 0;
  int height = 0;
  if (!event.IsError() && std::sscanf(event.GetString().utf8_str(), "%d,%d", &width, &height) == 2 &&
      width > 0 && height > 0) {
    const wxRect area = wxDisplay(this).GetClientArea();
    const wxSize frame = GetSize() - GetClientSize();
    const NoticeSize size = SizeForDocument(
        width, height, NoticeSize{area.width - frame.x, area.height - frame.y});
    SetClientSize(size.width, size.height);
  }
}

void CPreSetupDlg::OnButtonClicked(wxWebViewEvent& event) {
  switch (ActionForElementId(event.GetString().utf8_string())) {
    case ClickAction::Continue:
      EndModal(wxID_OK);
      break;
    case ClickAction::CancelInstall:
      SignalCancelInstall();  // without an installer's event this only closes
      EndModal(wxID_CANCEL);
      break;
    case ClickAction::Refresh:
      Navigate(m_policy.MessagePageUrl());
      break;
    case ClickAction::None:
      break;
  }
}

void CPreSetupDlg::OnCharHook(wxKeyEvent& event) {
  // F5 is kept from the browser below (AttachBrowserEvents); here it reaches nothing either.
  if (event.GetKeyCode() == WXK_F5) return;
  event.Skip();
}

void CPreSetupDlg::OnMenuCommand(wxCommandEvent& event) {
  if ((event.GetId() & ~0xF) == kAboutCommand) {
    CAboutDlg about(this, IDD_PRESETUP_ABOUTBOX, "About GlavenPreSetup", "GlavenPreSetup Version 1.0",
                    LoadProgramBitmap(kProgramIconNumber, m_strModulePath),
                    LoadProgramIcons(kProgramIconNumber, m_strModulePath));
    about.ShowModal();
  } else {
    event.Skip();
  }
}
