/*
 * Runs a modeless dialog as a modal one around a hosted browser control. Create makes the window
 * and asks for a first page; RunModal then pumps messages until End has set the result and the
 * ended flag. Browser events arrive through the protected overrides, which consult m_policy or
 * ActionForElementId and may end the dialog or ask for another address. Such an address travels
 * through m_strPendingUrl and a posted message to OnMessage, so the browser is not re-entered from
 * its own event.
 */
#include "presetup/view_win32/pre_setup_dlg_win32.h"

#include <shellapi.h>

#include <utility>

#include "core/resource_ids.h"
#include "presetup/cancel_event.h"
#include "presetup/notice_clicks.h"
#include "presetup/notice_size.h"
#include "presetup/view_win32/notice_window_win32.h"

namespace {

constexpr UINT WM_NAVIGATE_LATER = WM_APP + 1;

HINSTANCE Module() { return GetModuleHandleA(nullptr); }

}  // namespace

CPreSetupDlg::CPreSetupDlg(std::string messagePageUrl, std::string modulePath)
    : m_policy(std::move(messagePageUrl), modulePath), m_strModulePath(std::move(modulePath)) {}

// The browser goes before the window that hosts it, and the icons last, since the window uses them
// until it is destroyed. RunModal leaves m_hDialog null, so the window is not destroyed twice.
CPreSetupDlg::~CPreSetupDlg() {
  m_browser.Destroy();
  if (m_hDialog) DestroyWindow(m_hDialog);
  NoticeIcons icons{m_hBigIcon, m_hSmallIcon};
  DestroyNoticeIcons(icons);
}

bool CPreSetupDlg::Create(Engine engine) {
  if (engine == Engine::Required && !CBrowserHost::HtmlEngineAvailable()) return false;
  m_hDialog = CreateDialogParamA(Module(), MAKEINTRESOURCEA(IDD_PRESETUP_DIALOG), nullptr,
                                 DialogProc, reinterpret_cast<LPARAM>(this));
  if (!m_hDialog) return false;
  // The start page is only asked for: its request is the first, which becomes the message page.
  if (!m_browser.Create(m_hDialog, this) ||
      !m_browser.Navigate(m_policy.LocalPageUrl(kAntiVirusPage))) {
    // The icons set during WM_INITDIALOG stay in the members; the destructor frees them.
    m_browser.Destroy();
    DestroyWindow(m_hDialog);
    m_hDialog = nullptr;
    return false;
  }
  return true;
}

int CPreSetupDlg::RunModal() {
  if (!m_hDialog) return IDCANCEL;
  ShowInFront(m_hDialog);
  MSG msg;
  while (!m_bEnded) {
    const BOOL got = GetMessageA(&msg, nullptr, 0, 0);
    if (got == 0) {  // WM_QUIT: whoever posted it ends the program
      // Posted again so that an outer message loop sees it too. If End has not run, m_nResult is
      // still 0, neither IDOK nor IDCANCEL.
      PostQuitMessage(static_cast<int>(msg.wParam));
      break;
    }
    if (got < 0) break;
    // F5 goes straight to its window, never to the browser as its reload accelerator.
    if (msg.message == WM_KEYDOWN && msg.wParam == VK_F5) {
      TranslateMessage(&msg);
      DispatchMessageA(&msg);
      continue;
    }
    if (msg.message >= WM_KEYFIRST && msg.message <= WM_KEYLAST &&
        m_browser.TranslateAccelerator(msg))
      continue;
    // The browser has had its chance at the key by now; what it left may be for the dialog, such
    // as Escape, which comes back as WM_COMMAND with IDCANCEL.
    if (IsDialogMessageA(m_hDialog, &msg)) continue;
    TranslateMessage(&msg);
    DispatchMessageA(&msg);
  }
  m_browser.Destroy();
  DestroyWindow(m_hDialog);
  m_hDialog = nullptr;
  return m_nResult;
}

bool CPreSetupDlg::OnBeforeNavigate(const std::string& url) {
  const NavigationDecision decision = m_policy.BeforeNavigate(url);
  // A redirect is a refusal followed by a new request: this navigation gets false, and the other
  // address is asked for after the event.
  if (decision.verdict == NavigationVerdict::Redirect) NavigateLater(decision.redirectUrl);
  return decision.verdict == NavigationVerdict::Allow;
}

bool CPreSetupDlg::OnNavigateError(const std::string& url, long status) {
  if (const auto fallback = m_policy.OnNavigateError(url, false)) NavigateLater(*fallback);
  return true;  // never the browser's own error page
}

void CPreSetupDlg::OnDocumentComplete(const std::string& url) {
  m_policy.OnPageLoaded(url);
  int width = 0;
  int height = 0;
  if (!m_browser.DocumentSize(width, height) || width <= 0 || height <= 0) return;
  RECT area{};
  SystemParametersInfoA(SPI_GETWORKAREA, 0, &area, 0);
  const NoticeSize size =
      SizeForDocument(width, height, NoticeSize{area.right - area.left, area.bottom - area.top});
  // The new size brings a WM_SIZE, where the browser is fitted to the client area.
  SetWindowPos(m_hDialog, nullptr, 0, 0, size.width, size.height,
               SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void CPreSetupDlg::OnNewWindow(const std::string& url) {
  // The shell starts whatever program is registered for an address, so only those that
  // OpensInUserBrowser accepts reach it; for others nothing is opened here.
  if (OpensInUserBrowser(url))
    ShellExecuteA(m_hDialog, "open", url.c_str(), nullptr, nullptr, SW_SHOWNORMAL);
}

void CPreSetupDlg::OnButtonClicked(const std::string& id) {
  switch (ActionForElementId(id)) {
    case ClickAction::Continue:
      End(IDOK);
      break;
    case ClickAction::CancelInstall:
      SignalCancelInstall();  // without an installer's event this only closes
      End(IDCANCEL);
      break;
    case ClickAction::Refresh:
      NavigateLater(m_policy.MessagePageUrl());
      break;
    case ClickAction::None:
      break;
  }
}

void CPreSetupDlg::NavigateLater(const std::string& url) {
  // One slot, not a queue: of two requests made before the message is handled the later one wins,
  // and the second message finds the slot empty.
  m_strPendingUrl = url;
  PostMessageA(m_hDialog, WM_NAVIGATE_LATER, 0, 0);
}

void CPreSetupDlg::End(int result) {
  // The first ending wins, so a Cancel that follows Continue changes nothing. The window is only
  // hidden here, because End can run inside a browser event; RunModal destroys it after its loop.
  if (m_bEnded) return;
  m_nResult = result;
  m_bEnded = true;
  ShowWindow(m_hDialog, SW_HIDE);
}

INT_PTR CALLBACK CPreSetupDlg::DialogProc(HWND dialog, UINT message, WPARAM wParam,
                                          LPARAM lParam) {
  if (message == WM_INITDIALOG) {
    SetWindowLongPtrA(dialog, DWLP_USER, lParam);
    auto* self = reinterpret_cast<CPreSetupDlg*>(lParam);
    // CreateDialogParamA has not returned yet, so Create's own assignment would come too late for
    // OnMessage, which uses m_hDialog.
    self->m_hDialog = dialog;
    return self->OnMessage(message, wParam, lParam);
  }
  auto* self = reinterpret_cast<CPreSetupDlg*>(GetWindowLongPtrA(dialog, DWLP_USER));
  // Messages that come before WM_INITDIALOG, such as WM_SETFONT, find no pointer and get the
  // default handling.
  return self ? self->OnMessage(message, wParam, lParam) : FALSE;
}

INT_PTR CPreSetupDlg::OnMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG: {
      AddAboutItem(m_hDialog);
      const NoticeIcons icons = SetNoticeIcons(m_hDialog);
      m_hBigIcon = icons.big;
      m_hSmallIcon = icons.small;
      return TRUE;
    }
    case WM_SIZE:
      m_browser.FitToWindow();
      return TRUE;
    case WM_NAVIGATE_LATER:
      if (!m_strPendingUrl.empty()) {
        // Emptied before Navigate, so that a request made while it runs fills the slot anew and is
        // not wiped.
        const std::string url = std::move(m_strPendingUrl);
        m_strPendingUrl.clear();
        m_browser.Navigate(url);
      }
      return TRUE;
    case WM_SYSCOMMAND:
      if (HandleAboutCommand(m_hDialog, wParam)) {
        // The return value only says that the message was handled; its own result, 0, has to go
        // through DWLP_MSGRESULT.
        SetWindowLongPtrA(m_hDialog, DWLP_MSGRESULT, 0);
        return TRUE;
      }
      // By default SC_CLOSE becomes WM_CLOSE, which the dialog manager turns into the WM_COMMAND
      // with IDCANCEL below.
      return FALSE;
    case WM_COMMAND:
      // The close box and Close in the system menu: a plain Cancel, the installation goes on.
      if (LOWORD(wParam) == IDCANCEL) End(IDCANCEL);
      return TRUE;
    default:
      return FALSE;
  }
}
