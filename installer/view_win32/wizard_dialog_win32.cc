#include "installer/view_win32/wizard_dialog_win32.h"

#include <commctrl.h>

#include <utility>

#include "core/resource_ids.h"
#include "events/view_win32/event_list_view.h"
#include "installer/license_text.h"
#include "installer/pre_setup_notice.h"
#include "installer/process_values.h"
#include "installer/view_win32/message_boxes_win32.h"
#include "platform/win32/wide.h"

namespace {

HINSTANCE Module() { return GetModuleHandleW(nullptr); }

// Edit controls break lines only at "\r\n"; the flow's texts may hold bare "\n".
std::wstring WithWindowsLineBreaks(const std::string& text) {
  const std::wstring wide = platform::win32::Wide(text);
  std::wstring out;
  out.reserve(wide.size() + wide.size() / 16);
  for (size_t i = 0; i < wide.size(); ++i) {
    if (wide[i] == L'\n' && (i == 0 || wide[i - 1] != L'\r')) out += L'\r';
    out += wide[i];
  }
  return out;
}

BOOL CALLBACK EnableChild(HWND child, LPARAM enable) {
  EnableWindow(child, static_cast<BOOL>(enable));
  return TRUE;
}

// The agreement keeps its place when it gets the keyboard: the dialog manager would select all
// of its text, and so scroll it to its end.
LRESULT CALLBACK AgreementProc(HWND edit, UINT message, WPARAM wParam, LPARAM lParam) {
  auto original = reinterpret_cast<WNDPROC>(GetWindowLongPtrW(edit, GWLP_USERDATA));
  const LRESULT result = CallWindowProcW(original, edit, message, wParam, lParam);
  return message == WM_GETDLGCODE ? (result & ~DLGC_HASSETSEL) : result;
}

void KeepAgreementInPlace(HWND edit) {
  if (!edit) return;
  SetWindowLongPtrW(edit, GWLP_USERDATA, GetWindowLongPtrW(edit, GWLP_WNDPROC));
  SetWindowLongPtrW(edit, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(AgreementProc));
}

void GiveKeyboardTo(HWND frame, HWND control) {
  SendMessageW(frame, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(control), TRUE);
}

// Keys and clicks, on the client area and on the frame (the close box, the caption).
bool IsUserInput(UINT message) {
  return (message >= WM_KEYFIRST && message <= WM_KEYLAST) ||
         (message >= WM_MOUSEFIRST && message <= WM_MOUSELAST) ||
         (message >= WM_NCMOUSEMOVE && message <= WM_NCXBUTTONDBLCLK);
}

bool IsPaint(UINT message) {
  return message == WM_PAINT || message == WM_NCPAINT || message == WM_SYNCPAINT ||
         message == WM_ERASEBKGND || message == WM_TIMER;
}

int ButtonId(WizardButton button) {
  switch (button) {
    case WizardButton::Back: return IDC_BACK;
    case WizardButton::Next: return IDC_NEXT;
    case WizardButton::Cancel: break;
  }
  return IDC_WIZARD_CANCEL;
}

}  // namespace

CQ7SetupDialog::CQ7SetupDialog(FlowMaker makeFlow) : m_makeFlow(std::move(makeFlow)) {
  if (!m_makeFlow)
    m_makeFlow = [](IWizardFace& face) { return std::make_unique<CWizardFlow>(face); };
  m_pFlow = m_makeFlow(*this);
}

CQ7SetupDialog::~CQ7SetupDialog() {
  if (m_hFrame) DestroyWindow(m_hFrame);
}

CQ7SetupDialog::Start CQ7SetupDialog::Initialise(bool runNotice) {
  m_hFrame = CreateDialogParamW(Module(), MAKEINTRESOURCEW(IDD_SETUP_DIALOG), nullptr, FrameProc,
                                reinterpret_cast<LPARAM>(this));
  if (!m_hFrame) return Start::WindowFailed;
  // The notice runs before any page exists; the user may end the setup there.
  if (runNotice && m_pFlow->RunPreSetupNotice()) return Start::CancelledInNotice;

  // Without its icon the wizard still works; the header then shows none.
  m_icons.SetOn(m_hFrame, IDR_MAINFRAME);

  CreatePages();
  if (m_pageWindows.size() != static_cast<size_t>(m_pFlow->GetPageCount()))
    return Start::WindowFailed;
  m_pFlow->Start();
  return Start::Ready;
}

void CQ7SetupDialog::CreatePages() {
  // The page area's rectangle is all the frame keeps of control 1007.
  HWND area = GetDlgItem(m_hFrame, IDC_PAGE_AREA);
  if (!area) return;  // no pages: Initialise says the window failed
  RECT rect{};
  GetWindowRect(area, &rect);
  MapWindowPoints(nullptr, m_hFrame, reinterpret_cast<POINT*>(&rect), 2);
  DestroyWindow(area);

  // Pages come right after the header in the tab order, ahead of the frame's buttons.
  HWND after = GetDlgItem(m_hFrame, IDC_HEADER);
  for (int i = 0; i < m_pFlow->GetPageCount(); ++i) {
    HWND page = CreateDialogParamW(Module(), MAKEINTRESOURCEW(m_pFlow->GetPage(i).GetTemplate()),
                                   m_hFrame, PageProc, reinterpret_cast<LPARAM>(this));
    if (!page) return;
    SetWindowPos(page, after, rect.left, rect.top, rect.right - rect.left,
                 rect.bottom - rect.top, SWP_NOACTIVATE);
    after = page;
    m_pageWindows.push_back(page);
  }
  HWND license = m_pageWindows[0];
  SetDlgItemTextW(license, IDC_LICENSE_TEXT, WithWindowsLineBreaks(LoadAgreementText()).c_str());
  KeepAgreementInPlace(GetDlgItem(license, IDC_LICENSE_TEXT));
  HWND list = GetDlgItem(m_pageWindows.back(), IDC_PROGRESS_EVENTS);
  if (list) m_pEventView = std::make_unique<CEventListView>(list, m_pFlow->GetEventList());
}

void CQ7SetupDialog::RunModal() {
  ShowWindow(m_hFrame, SW_SHOW);
  SetForegroundWindow(m_hFrame);
  // A hidden window keeps no keyboard: it goes where the flow says now that the window shows.
  FocusControl(m_pFlow->GetStartingFocus());
  MSG msg;
  while (!m_bEnded) {
    const BOOL got = GetMessageW(&msg, nullptr, 0, 0);
    if (got == 0) {  // WM_QUIT: whoever posted it ends the program
      PostQuitMessage(static_cast<int>(msg.wParam));
      break;
    }
    if (got < 0) break;
    Dispatch(msg);
  }
  DestroyWindow(m_hFrame);
  m_hFrame = nullptr;
}

void CQ7SetupDialog::Dispatch(MSG& msg) {
  // Typed ahead while the run was busy, and read from the system's queue only now.
  if (m_bRunEnded && IsUserInput(msg.message) &&
      static_cast<LONG>(msg.time - m_runEndTime) < 0) {
    ++m_nDropped;
    return;
  }
  if (PreTranslate(msg)) return;
  if (m_hFrame && IsDialogMessageW(m_hFrame, &msg)) return;
  TranslateMessage(&msg);
  DispatchMessageW(&msg);
}

bool CQ7SetupDialog::PreTranslate(const MSG& msg) {
  if (msg.message != WM_KEYDOWN || !m_hFrame) return false;
  if (msg.hwnd != m_hFrame && !IsChild(m_hFrame, msg.hwnd)) return false;
  // The flow decides what Enter and Escape do, with the keyboard where it is; the dialog
  // manager would send Enter on a button that is not the default one to IDOK.
  if (msg.wParam == VK_ESCAPE) {
    m_pFlow->OnKey(WizardKey::Escape, FocusedControl());
    return true;
  }
  if (msg.wParam != VK_RETURN) return false;
  m_pFlow->OnKey(WizardKey::Enter, FocusedControl());
  return true;
}

WizardControl CQ7SetupDialog::FocusedControl() const {
  HWND focus = GetFocus();
  if (!focus || !m_hFrame) return WizardControl::Elsewhere;
  if (focus == GetDlgItem(m_hFrame, IDC_BACK)) return WizardControl::Back;
  if (focus == GetDlgItem(m_hFrame, IDC_NEXT)) return WizardControl::Next;
  if (focus == GetDlgItem(m_hFrame, IDC_WIZARD_CANCEL)) return WizardControl::Cancel;
  if (focus == GetDlgItem(m_hFrame, IDC_SKIP)) return WizardControl::SkipBox;
  return IsInCurrentPage(focus) ? WizardControl::Page : WizardControl::Elsewhere;
}

void CQ7SetupDialog::FocusControl(WizardControl control) {
  if (!m_hFrame) return;
  HWND target = nullptr;
  switch (control) {
    case WizardControl::Back: target = GetDlgItem(m_hFrame, IDC_BACK); break;
    case WizardControl::Next: target = GetDlgItem(m_hFrame, IDC_NEXT); break;
    case WizardControl::Cancel: target = GetDlgItem(m_hFrame, IDC_WIZARD_CANCEL); break;
    case WizardControl::SkipBox: target = GetDlgItem(m_hFrame, IDC_SKIP); break;
    case WizardControl::Page:
      if (m_nShownPage >= 0) {
        HWND page = m_pageWindows[m_nShownPage];
        target = GetNextDlgTabItem(page, nullptr, FALSE);
        if (target && !IsChild(page, target)) target = nullptr;
      }
      break;
    case WizardControl::Elsewhere: break;
  }
  // Not yet shown or disabled: the window keeps none rather than a hidden or dead one.
  if (target && IsWindowVisible(target) && IsWindowEnabled(target))
    GiveKeyboardTo(m_hFrame, target);
  else if (HWND focus = GetFocus(); focus && !IsWindowVisible(focus))
    SendMessageW(m_hFrame, WM_NEXTDLGCTL, 0, FALSE);
}

bool CQ7SetupDialog::IsInCurrentPage(HWND window) const {
  if (m_nShownPage < 0 || !window) return false;
  HWND page = m_pageWindows[m_nShownPage];
  return window == page || IsChild(page, window);
}

INT_PTR CALLBACK CQ7SetupDialog::FrameProc(HWND hwnd, UINT message, WPARAM wParam,
                                           LPARAM lParam) {
  if (message == WM_INITDIALOG) {
    auto* self = reinterpret_cast<CQ7SetupDialog*>(lParam);
    SetWindowLongPtrW(hwnd, GWLP_USERDATA, lParam);
    self->m_hFrame = hwnd;
    return TRUE;
  }
  auto* self = reinterpret_cast<CQ7SetupDialog*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
  return self ? self->OnFrameMessage(message, wParam, lParam) : FALSE;
}

INT_PTR CQ7SetupDialog::OnFrameMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_COMMAND: {
      const int id = LOWORD(wParam);
      if (HIWORD(wParam) != BN_CLICKED) return FALSE;
      switch (id) {
        case IDC_BACK: m_pFlow->OnBack(); return TRUE;
        case IDC_NEXT: m_pFlow->OnNext(); return TRUE;
        case IDC_WIZARD_CANCEL: m_pFlow->OnCancel(); return TRUE;
        case IDC_SKIP:
          m_pFlow->OnSkip(IsDlgButtonChecked(m_hFrame, IDC_SKIP) == BST_CHECKED);
          return TRUE;
        case IDOK: m_pFlow->OnOkCommand(); return TRUE;
        default: return FALSE;
      }
    }
    case WM_CLOSE:  // the close box and Alt+F4
      m_pFlow->OnCancel();
      return TRUE;
    case WM_DRAWITEM: {
      const auto* item = reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
      if (item->CtlID != IDC_HEADER) return FALSE;
      m_header.Paint(item->hwndItem, item->hDC);
      return TRUE;
    }
    case WM_DESTROY:
      // The list's view goes before the list's window does.
      m_pEventView.reset();
      return FALSE;
    default:
      return FALSE;
  }
}

INT_PTR CALLBACK CQ7SetupDialog::PageProc(HWND hwnd, UINT message, WPARAM wParam,
                                          LPARAM lParam) {
  if (message == WM_INITDIALOG) {
    SetWindowLongPtrW(hwnd, GWLP_USERDATA, lParam);
    return FALSE;  // the frame decides where the focus goes
  }
  auto* self = reinterpret_cast<CQ7SetupDialog*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
  return self ? self->OnPageMessage(hwnd, message, wParam, lParam) : FALSE;
}

INT_PTR CQ7SetupDialog::OnPageMessage(HWND page, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_COMMAND:
      if (HIWORD(wParam) != BN_CLICKED) return FALSE;
      if (LOWORD(wParam) == IDC_ACCEPT || LOWORD(wParam) == IDC_DECLINE) {
        m_pFlow->GetLicensePage().SetAccepted(LOWORD(wParam) == IDC_ACCEPT);
        return TRUE;
      }
      return FALSE;
    case WM_NOTIFY:
      if (m_pEventView && m_pEventView->OnNotify(*reinterpret_cast<const NMHDR*>(lParam)))
        return TRUE;
      return FALSE;
    default:
      return FALSE;
  }
}

void CQ7SetupDialog::ShowPage(int index) {
  for (size_t i = 0; i < m_pageWindows.size(); ++i) {
    if (static_cast<int>(i) != index) ShowWindow(m_pageWindows[i], SW_HIDE);
  }
  m_nShownPage = index;
  ShowWindow(m_pageWindows[index], SW_SHOW);
}

void CQ7SetupDialog::EnablePage(int index, bool enable) {
  HWND page = m_pageWindows[index];
  EnableWindow(page, enable);
  EnumChildWindows(page, EnableChild, enable);
}

HWND CQ7SetupDialog::ButtonWindow(WizardButton button) const {
  return GetDlgItem(m_hFrame, ButtonId(button));
}

void CQ7SetupDialog::EnableButton(WizardButton button, bool enable) {
  HWND window = ButtonWindow(button);
  EnableWindow(window, enable);
  if (button == WizardButton::Cancel) {
    // The close box is the Cancel button too.
    EnableMenuItem(GetSystemMenu(m_hFrame, FALSE), SC_CLOSE,
                   MF_BYCOMMAND | (enable ? MF_ENABLED : MF_GRAYED));
  }
}

void CQ7SetupDialog::SetButtonCaption(WizardButton button, const std::string& caption) {
  SetWindowTextW(ButtonWindow(button), platform::win32::Wide(caption).c_str());
}

void CQ7SetupDialog::ShowSkipBox(bool show, bool checked) {
  HWND skip = GetDlgItem(m_hFrame, IDC_SKIP);
  CheckDlgButton(m_hFrame, IDC_SKIP, checked ? BST_CHECKED : BST_UNCHECKED);
  ShowWindow(skip, show ? SW_SHOW : SW_HIDE);
}

void CQ7SetupDialog::SetHeaderTexts(const std::string& title, const std::string& subtitle) {
  HWND header = GetDlgItem(m_hFrame, IDC_HEADER);
  if (!header) return;
  m_header.SetTitle(title);
  InvalidateRect(header, nullptr, TRUE);
  UpdateWindow(header);
  m_header.SetSubtitle(subtitle);
  InvalidateRect(header, nullptr, TRUE);
  UpdateWindow(header);
}

void CQ7SetupDialog::SetPageText(int page, int controlId, const std::string& text) {
  SetDlgItemTextW(m_pageWindows[page], controlId, WithWindowsLineBreaks(text).c_str());
}

void CQ7SetupDialog::SetPageCheck(int page, int controlId, bool checked) {
  if (static_cast<size_t>(page) < m_pageWindows.size())
    CheckDlgButton(m_pageWindows[page], controlId, checked ? BST_CHECKED : BST_UNCHECKED);
}

platform::BoxAnswer CQ7SetupDialog::Ask(const Prompt& prompt) {
  // A box of the run takes only what is typed once it shows.
  if (m_pFlow->IsRunning()) DropQueuedInput();
  HWND owner = m_hFrame && IsWindowVisible(m_hFrame) ? m_hFrame : nullptr;
  return ShowWin32MessageBox(owner, prompt.text, GetMessageBoxCaption(), prompt.icon,
                             prompt.buttons);
}

void CQ7SetupDialog::EndDialog(int /*result*/) {
  // The loop ends once the handler that asked has returned (a run may still be going on).
  m_bEnded = true;
  if (m_hFrame) PostMessageW(m_hFrame, WM_NULL, 0, 0);
}

void CQ7SetupDialog::OnRunStarting() {
  // The progress page, its buttons disabled, shows before the run holds the thread.
  m_bRunEnded = false;
  PaintOnly();
  PaintNow();
}

void CQ7SetupDialog::ProcessPendingMessages() { PaintOnly(); }

void CQ7SetupDialog::WhileWaiting() { PaintOnly(); }

void CQ7SetupDialog::PaintOnly() {
  // Nothing the user does reaches the wizard while the run is busy: it has no way back, and a
  // key typed ahead must not answer whatever comes after it.
  MSG msg;
  while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
    if (msg.message == WM_QUIT) {
      // Kept for the end of the run: posted again now it would wake every wait at once.
      m_bQuitPending = true;
      m_nQuitCode = static_cast<int>(msg.wParam);
      continue;
    }
    if (IsPaint(msg.message)) {
      DispatchMessageW(&msg);
    } else {
      ++m_nDropped;
    }
  }
}

void CQ7SetupDialog::DropQueuedInput() {
  MSG msg;
  for (const auto& range : {std::pair<UINT, UINT>{WM_KEYFIRST, WM_KEYLAST},
                            std::pair<UINT, UINT>{WM_MOUSEFIRST, WM_MOUSELAST},
                            std::pair<UINT, UINT>{WM_NCMOUSEMOVE, WM_NCXBUTTONDBLCLK}}) {
    while (PeekMessageW(&msg, nullptr, range.first, range.second, PM_REMOVE | PM_NOYIELD))
      ++m_nDropped;
  }
}

void CQ7SetupDialog::OnRunEnded() {
  DropQueuedInput();
  // What the system has not handed over yet is told apart by its time.
  m_runEndTime = GetTickCount();
  m_bRunEnded = true;
  PaintNow();
  if (m_bQuitPending) PostQuitMessage(m_nQuitCode);
}

void CQ7SetupDialog::OnStepStarting() { PaintNow(); }

void CQ7SetupDialog::PaintNow() {
  if (m_hFrame) RedrawWindow(m_hFrame, nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN);
}
