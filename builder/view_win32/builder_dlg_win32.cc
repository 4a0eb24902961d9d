/*
 * Drives the package builder's window and lends the jobs its question boxes. Opening the dialog
 * passes the object itself as the creation parameter; DialogProc stores it with the window and
 * hands the messages that follow to OnMessage, which picks the handler. The two paths are kept
 * only as control text: the choosers write it and the job handlers read it at the click.
 * WM_DESTROY drops the list view, and WM_NCDESTROY then clears m_hDialog, which tells the
 * destructor whether a window is left to destroy.
 */
#include "builder/view_win32/builder_dlg_win32.h"

#include <commctrl.h>

#include <utility>
#include <vector>

#include "builder/builder_jobs.h"
#include "builder/output_choice.h"
#include "builder/view_win32/builder_choosers_win32.h"
#include "core/product_files.h"
#include "core/resource_ids.h"
#include "events/view_win32/event_list_view.h"
#include "platform/win32/wide.h"

namespace {

using platform::win32::Narrow;
using platform::win32::Wide;

// The running program's own handle: the dialog templates, the About string and the icon are all
// looked up in its resources.
HINSTANCE Module() { return GetModuleHandleW(nullptr); }

HICON LoadProgramIcon(int metricX, int metricY) {
  // Loaded without LR_SHARED, so the caller owns the icon and must destroy it.
  return static_cast<HICON>(LoadImageW(Module(), MAKEINTRESOURCEW(IDR_MAINFRAME), IMAGE_ICON,
                                       GetSystemMetrics(metricX), GetSystemMetrics(metricY), 0));
}

// The About box: its template says it all; OK and Escape close it.
INT_PTR CALLBACK AboutBoxProc(HWND box, UINT message, WPARAM wParam, LPARAM) {
  if (message == WM_INITDIALOG) return TRUE;
  if (message == WM_COMMAND && (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL)) {
    EndDialog(box, LOWORD(wParam));
    return TRUE;
  }
  return FALSE;
}

// The jobs ask through IBuilderQuestions; the dialog answers with its windows.
class DialogQuestions : public IBuilderQuestions, private IOutputPrompts {
 public:
  explicit DialogQuestions(HWND owner) : m_hOwner(owner) {}
  // Puts back the cursor that ChooseOutputPath replaced; while no path has been chosen,
  // m_hOldCursor is null and the cursor is left alone.
  ~DialogQuestions() override {
    if (m_hOldCursor) SetCursor(m_hOldCursor);
  }
  bool SignFilesBeforePackaging() override {
    return AskYesNoWin32(m_hOwner, "Would you like to sign files before packaging?");
  }
  bool ChooseOutputPath(std::string& path) override {
    // The :: is needed: this method hides the free function of the same name. That function asks
    // back through the private IOutputPrompts side of this object. Without a choice, path stays as
    // it was.
    const std::optional<std::string> chosen = ::ChooseOutputPath(*this);
    if (!chosen) return false;
    path = *chosen;
    // Nothing more is asked: the packing runs, and may take a while, until the job ends. What
    // the chooser covered is painted now, not when the job is over.
    RedrawWindow(m_hOwner, nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN);
    m_hOldCursor = SetCursor(LoadCursorW(nullptr, MAKEINTRESOURCEW(32514)));  // IDC_WAIT
    return true;
  }

 private:
  // IOutputPrompts
  std::optional<std::string> ChooseFileToSave() override { return ChooseFileToSaveWin32(m_hOwner); }
  bool AskYesNo(const std::string& text) override { return AskYesNoWin32(m_hOwner, text); }

  HWND m_hOwner;
  HCURSOR m_hOldCursor = nullptr;
};

}  // namespace

CBuilderDlg::CBuilderDlg(std::function<void(const std::string&)> soundPlayer)
    : m_sounds(std::move(soundPlayer)) {
  m_eventList.AddSink(m_sounds);  // the builder's list plays its sounds
}

// After a modal run, or once a modeless window has closed, m_hDialog is already null. Otherwise
// DestroyWindow sends its last messages through DialogProc while the members still exist. The
// icons go after the window that was given them.
CBuilderDlg::~CBuilderDlg() {
  if (m_hDialog) DestroyWindow(m_hDialog);
  if (m_hBigIcon) DestroyIcon(m_hBigIcon);
  if (m_hSmallIcon) DestroyIcon(m_hSmallIcon);
}

INT_PTR CBuilderDlg::DoModal(HWND parent) {
  // Set before the dialog exists, because OnMessage reads it to choose between EndDialog and
  // DestroyWindow.
  m_bModal = true;
  return DialogBoxParamW(Module(), MAKEINTRESOURCEW(IDD_BUILDER_DIALOG), parent, DialogProc,
                         reinterpret_cast<LPARAM>(this));
}

HWND CBuilderDlg::Create(HWND parent) {
  // Returns as soon as the window is made, with m_bModal still false, so OK and Cancel destroy the
  // window themselves.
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
  // Messages sent before WM_INITDIALOG find no object yet and get the default handling.
  if (!self) return FALSE;
  const INT_PTR result = self->OnMessage(message, wParam, lParam);
  // The last message a window gets. Clearing the handle here keeps the destructor from destroying
  // the window a second time.
  if (message == WM_NCDESTROY) self->m_hDialog = nullptr;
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
      // Only the minimised window is painted here; FALSE leaves the normal one to the dialog
      // manager.
      if (!IsIconic(m_hDialog)) return FALSE;
      PaintMinimised();
      return TRUE;
    case WM_QUERYDRAGICON:
      // One of the few messages whose answer a dialog procedure returns directly, not through
      // DWLP_MSGRESULT.
      return reinterpret_cast<INT_PTR>(m_hBigIcon);
    case WM_NOTIFY:
      // The view is missing before OnInitDialog and after OnDestroy, and notifications can arrive
      // at either time.
      if (m_pListView && m_pListView->OnNotify(*reinterpret_cast<const NMHDR*>(lParam)))
        return TRUE;
      return FALSE;
    case WM_COMMAND:
      if (HIWORD(wParam) != BN_CLICKED) return FALSE;
      switch (LOWORD(wParam)) {
        case IDC_CHOOSE_FOLDER: OnChooseFolder(); return TRUE;
        case IDC_CHOOSE_SOURCE: OnChooseSource(); return TRUE;
        case IDC_BUILD: OnBuild(); return TRUE;
        case IDC_SIGN_EXE: OnSignExe(); return TRUE;
        case IDOK:
        // The close box and Escape arrive here too, as IDCANCEL from the default dialog handling.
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

  m_hBigIcon = LoadProgramIcon(SM_CXICON, SM_CYICON);
  m_hSmallIcon = LoadProgramIcon(SM_CXSMICON, SM_CYSMICON);
  if (m_hBigIcon) SendMessageW(m_hDialog, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(m_hBigIcon));
  if (m_hSmallIcon)
    SendMessageW(m_hDialog, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(m_hSmallIcon));

  HWND list = GetDlgItem(m_hDialog, IDC_BUILDER_EVENTS);
  if (list) m_pListView = std::make_unique<CEventListView>(list, m_eventList);

  std::vector<wchar_t> current(MAX_PATH + 1, L'\0');
  // On success the length excludes the NUL; when the buffer is too small it is the size needed, at
  // least MAX_PATH. The test below therefore accepts only a complete path.
  const DWORD length = GetCurrentDirectoryW(MAX_PATH, current.data());
  const std::string folder = length > 0 && length < MAX_PATH ? Narrow(current.data()) : "";
  SetControlText(IDC_CONFIG_FOLDER, folder);
  SetControlText(IDC_SOURCE_EXE, folder + "\\" + kCleanupProgramName);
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

// Draws the big icon in the middle of the client area. The + 1 rounds an odd gap up: a client 37
// wide and an icon 32 wide give (37 - 32 + 1) / 2 = 3. BeginPaint and EndPaint must stay paired,
// as they mark the area as painted; otherwise WM_PAINT would keep coming.
void CBuilderDlg::PaintMinimised() {
  PAINTSTRUCT paint;
  HDC dc = BeginPaint(m_hDialog, &paint);
  SendMessageW(m_hDialog, WM_ICONERASEBKGND, reinterpret_cast<WPARAM>(dc), 0);
  RECT client;
  GetClientRect(m_hDialog, &client);
  const int x = (client.right - GetSystemMetrics(SM_CXICON) + 1) / 2;
  const int y = (client.bottom - GetSystemMetrics(SM_CYICON) + 1) / 2;
  if (m_hBigIcon) DrawIcon(dc, x, y, m_hBigIcon);
  EndPaint(m_hDialog, &paint);
}

void CBuilderDlg::SetControlText(int id, const std::string& text) {
  SetDlgItemTextW(m_hDialog, id, Wide(text).c_str());
}

std::string CBuilderDlg::ControlText(int id) const {
  HWND control = GetDlgItem(m_hDialog, id);
  // One more character than the text, for the NUL that GetWindowTextW writes; the resize to the
  // copied count drops it again. A text of 4 characters uses a buffer of 5 and ends at 4. An empty
  // control gives an empty string.
  std::wstring text(static_cast<size_t>(GetWindowTextLengthW(control)) + 1, L'\0');
  text.resize(static_cast<size_t>(GetWindowTextW(control, text.data(),
                                                 static_cast<int>(text.size()))));
  return Narrow(text);
}

std::string CBuilderDlg::GetConfigFolder() const { return ControlText(IDC_CONFIG_FOLDER); }

std::string CBuilderDlg::GetSourceExecutable() const { return ControlText(IDC_SOURCE_EXE); }

void CBuilderDlg::OnChooseFolder() {
  const std::optional<std::string> chosen =
      ChooseFolderWin32(m_hDialog, "Select Directory", GetConfigFolder());
  // A cancelled chooser or an empty answer keeps the folder shown before.
  if (chosen && !chosen->empty()) SetControlText(IDC_CONFIG_FOLDER, *chosen);
}

void CBuilderDlg::OnChooseSource() {
  const std::optional<std::string> chosen =
      ChooseFileToOpenWin32(m_hDialog, GetSourceExecutable());
  if (chosen && !chosen->empty()) SetControlText(IDC_SOURCE_EXE, *chosen);
}

void CBuilderDlg::OnBuild() {
  BuildJobSettings settings;
  settings.strConfigFolder = GetConfigFolder();
  // Must outlive the job, which asks through it; its destructor restores the cursor when this
  // handler returns.
  DialogQuestions questions(m_hDialog);
  RunBuildJob(settings, questions, m_eventList);
}

void CBuilderDlg::OnSignExe() {
  HCURSOR old = SetCursor(LoadCursorW(nullptr, MAKEINTRESOURCEW(32514)));  // IDC_WAIT
  RunSignExeJob(GetSourceExecutable(), GetConfigFolder(), m_eventList);
  SetCursor(old);
}
