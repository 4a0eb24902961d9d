#include "builder/view_win32/builder_dlg_win32.h"

#include <commctrl.h>

#include <utility>

#include "builder/view_win32/builder_choosers_win32.h"
#include "core/resource_ids.h"
#include "events/view_win32/event_list_view.h"
#include "platform/win32/wide.h"

namespace {

using platform::win32::Wide;

// The running program's own handle: the dialog templates, the About string and the icon are all
// looked up in its resources.
HINSTANCE Module() { return GetModuleHandleW(nullptr); }

// The About box: its template says it all; OK and Escape close it.
INT_PTR CALLBACK AboutBoxProc(HWND box, UINT message, WPARAM wParam, LPARAM) {
  if (message == WM_INITDIALOG) return TRUE;
  if (message == WM_COMMAND && (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL)) {
    EndDialog(box, LOWORD(wParam));
    return TRUE;
  }
  return FALSE;
}

}  // namespace

CBuilderDlg::CBuilderDlg(std::function<void(const std::string&)> soundPlayer)
    : m_model(*this, std::move(soundPlayer)) {}

CBuilderDlg::~CBuilderDlg() {
  if (m_hDialog) DestroyWindow(m_hDialog);
}

INT_PTR CBuilderDlg::DoModal(HWND parent) {
  // Set before the dialog exists, because OnMessage reads it to choose between EndDialog and
  // DestroyWindow.
  m_bModal = true;
  return DialogBoxParamW(Module(), MAKEINTRESOURCEW(IDD_BUILDER_DIALOG), parent, DialogProc,
                         reinterpret_cast<LPARAM>(this));
}

HWND CBuilderDlg::Create(HWND parent) {
  m_bModal = false;
  HWND dialog = CreateDialogParamW(Module(), MAKEINTRESOURCEW(IDD_BUILDER_DIALOG), parent,
                                   DialogProc, reinterpret_cast<LPARAM>(this));
  if (dialog) ShowWindow(dialog, SW_SHOW);
  return dialog;
}

INT_PTR CALLBACK CBuilderDlg::DialogProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_INITDIALOG) {
    auto* self = reinterpret_cast<CBuilderDlg*>(lParam);
    SetWindowLongPtrW(hwnd, DWLP_USER, lParam);
    self->m_hDialog = hwnd;
  }
  auto* self = reinterpret_cast<CBuilderDlg*>(GetWindowLongPtrW(hwnd, DWLP_USER));
  if (!self) return FALSE;
  const INT_PTR result = self->OnMessage(message, wParam, lParam);
  if (message == WM_NCDESTROY) {
    self->m_hDialog = nullptr;
    // The window no longer shows them; another open loads its own.
    self->m_icons.Release();
  }
  return result;
}

INT_PTR CBuilderDlg::OnMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG:
      OnInitDialog();
      return TRUE;
    case WM_DESTROY:
      OnDestroy();
      return FALSE;
    case WM_SYSCOMMAND:
      return OnSysCommand(wParam) ? TRUE : FALSE;
    case WM_PAINT:
      if (!IsIconic(m_hDialog)) return FALSE;
      PaintMinimised();
      return TRUE;
    case WM_QUERYDRAGICON:
      return reinterpret_cast<INT_PTR>(m_icons.Big());
    case WM_NOTIFY:
      if (m_pListView && m_pListView->OnNotify(*reinterpret_cast<const NMHDR*>(lParam)))
        return TRUE;
      return FALSE;
    case WM_COMMAND:
      if (HIWORD(wParam) != BN_CLICKED) return FALSE;
      switch (LOWORD(wParam)) {
        case IDC_CHOOSE_FOLDER:
          if (m_model.ChooseConfigFolder()) ShowPaths();
          return TRUE;
        case IDC_CHOOSE_SOURCE:
          if (m_model.ChooseSourceExecutable()) ShowPaths();
          return TRUE;
        case IDC_BUILD: m_model.Build(); return TRUE;
        case IDC_SIGN_EXE: m_model.SignExe(); return TRUE;
        case IDOK:
        case IDCANCEL:
          // Modal: the dialog ends; modeless (a test): the window goes.
          if (m_bModal)
            EndDialog(m_hDialog, LOWORD(wParam));
          else
            DestroyWindow(m_hDialog);
          return TRUE;
      }
      return FALSE;
  }
  return FALSE;
}

void CBuilderDlg::OnInitDialog() {
  wchar_t about[128] = {};
  if (LoadStringW(Module(), IDS_ABOUTBOX, about, 128) > 0) {
    HMENU menu = GetSystemMenu(m_hDialog, FALSE);
    if (menu) {
      AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
      AppendMenuW(menu, MF_STRING, IDM_ABOUTBOX, about);
    }
  }
  m_icons.SetOn(m_hDialog, IDR_MAINFRAME);

  HWND list = GetDlgItem(m_hDialog, IDC_BUILDER_EVENTS);
  if (list) m_pListView = std::make_unique<CEventListView>(list, m_model.GetEventList());
  m_model.Start();
  ShowPaths();
}

void CBuilderDlg::OnDestroy() {
  // The view goes with its control; the rows stay in the list.
  m_pListView.reset();
}

bool CBuilderDlg::OnSysCommand(WPARAM command) {
  // Commands 16 to 31 are the About item's.
  if ((command & 0xFFF0) != IDM_ABOUTBOX) return false;
  DialogBoxParamW(Module(), MAKEINTRESOURCEW(IDD_ABOUTBOX), m_hDialog, AboutBoxProc, 0);
  return true;
}

void CBuilderDlg::PaintMinimised() {
  PAINTSTRUCT paint;
  HDC dc = BeginPaint(m_hDialog, &paint);
  SendMessageW(m_hDialog, WM_ICONERASEBKGND, reinterpret_cast<WPARAM>(dc), 0);
  RECT client;
  GetClientRect(m_hDialog, &client);
  const int x = (client.right - GetSystemMetrics(SM_CXICON) + 1) / 2;
  const int y = (client.bottom - GetSystemMetrics(SM_CYICON) + 1) / 2;
  if (m_icons.Big()) DrawIcon(dc, x, y, m_icons.Big());
  EndPaint(m_hDialog, &paint);
}

void CBuilderDlg::ShowPaths() {
  SetDlgItemTextW(m_hDialog, IDC_CONFIG_FOLDER, Wide(m_model.GetConfigFolder()).c_str());
  SetDlgItemTextW(m_hDialog, IDC_SOURCE_EXE, Wide(m_model.GetSourceExecutable()).c_str());
}

bool CBuilderDlg::AskYesNo(const std::string& text) { return AskYesNoWin32(m_hDialog, text); }

std::optional<std::string> CBuilderDlg::ChooseFolder(const std::string& title,
                                                     unsigned browseFlags,
                                                     const std::string& startFolder) {
  return ChooseFolderWin32(m_hDialog, title, browseFlags, startFolder);
}

std::optional<std::string> CBuilderDlg::ChooseFileToOpen(const std::string& filter,
                                                         const std::string& startFile) {
  return ChooseFileToOpenWin32(m_hDialog, filter, startFile);
}

std::optional<std::string> CBuilderDlg::ChooseFileToSave(const std::string& filter) {
  return ChooseFileToSaveWin32(m_hDialog, filter);
}

void CBuilderDlg::BeginWork() {
  // What a chooser covered is painted now, not when the job is over.
  RedrawWindow(m_hDialog, nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN);
  m_hCursorBeforeWork = SetCursor(LoadCursorW(nullptr, MAKEINTRESOURCEW(32514)));  // IDC_WAIT
}

void CBuilderDlg::EndWork() {
  if (m_hCursorBeforeWork) SetCursor(m_hCursorBeforeWork);
  m_hCursorBeforeWork = nullptr;
}
