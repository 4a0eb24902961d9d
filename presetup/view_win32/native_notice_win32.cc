/*
 * Shows the notice as a plain Windows dialog, without the browser control. RunNativeNotice reads
 * the texts out of the HTML it is given and runs a modal dialog; the dialog procedure fills in
 * texts, icons and heading font at the start, frees icons and font at the end, and returns the
 * person's choice. OwnNoticePage supplies the HTML page stored in the program's resources.
 */
#include "presetup/view_win32/native_notice_win32.h"

#include "core/resource_ids.h"
#include "presetup/notice_text.h"
#include "presetup/view_win32/notice_window_win32.h"

namespace {

HINSTANCE Module() { return GetModuleHandleA(nullptr); }

// Lives on the stack of RunNativeNotice for as long as the modal dialog runs; the dialog reaches
// it through DWLP_USER.
struct NativeNotice {
  NoticeText text;
  NoticeIcons icons;
  HFONT heading = nullptr;
};

void FillTexts(HWND dialog, const NoticeText& text) {
  SetDlgItemTextA(dialog, IDC_NOTICE_HEADING, text.heading.c_str());
  std::string body;
  for (const std::string& paragraph : text.paragraphs) {
    // Paragraphs are parted by a blank line, with none before the first: "A" and "B" become
    // "A\r\n\r\nB".
    if (!body.empty()) body += "\r\n\r\n";
    body += paragraph;
  }
  SetDlgItemTextA(dialog, IDC_NOTICE_TEXT, body.c_str());
  if (!text.action.empty()) SetDlgItemTextA(dialog, IDC_NOTICE_CONTINUE, text.action.c_str());
}

// The heading in the dialog's font, bold and a third larger.
HFONT HeadingFont(HWND dialog) {
  HFONT font = reinterpret_cast<HFONT>(SendMessageA(dialog, WM_GETFONT, 0, 0));
  LOGFONTA face{};
  if (!font || !GetObjectA(font, sizeof face, &face)) return nullptr;
  face.lfWeight = FW_BOLD;
  // A font height is usually negative, and the sign survives: -12 becomes -16. The division drops
  // the fraction, so -11 becomes -14.
  face.lfHeight = face.lfHeight * 4 / 3;
  return CreateFontIndirectA(&face);
}

}  // namespace

INT_PTR CALLBACK NativeNoticeProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  // Null until WM_INITDIALOG has stored it, since some messages arrive earlier.
  auto* notice = reinterpret_cast<NativeNotice*>(GetWindowLongPtrA(dialog, DWLP_USER));
  switch (message) {
    case WM_INITDIALOG:
      notice = reinterpret_cast<NativeNotice*>(lParam);
      SetWindowLongPtrA(dialog, DWLP_USER, lParam);
      AddAboutItem(dialog);
      if (notice) {
        notice->icons = SetNoticeIcons(dialog);
        FillTexts(dialog, notice->text);
        notice->heading = HeadingFont(dialog);
        if (notice->heading)
          SendDlgItemMessageA(dialog, IDC_NOTICE_HEADING, WM_SETFONT,
                              reinterpret_cast<WPARAM>(notice->heading), FALSE);
      }
      ShowInFront(dialog);
      return TRUE;  // the keyboard on Continue, the default button
    case WM_SYSCOMMAND:
      if (HandleAboutCommand(dialog, wParam)) {
        // A dialog procedure returns just whether it handled the message; the message's own result
        // goes into this slot.
        SetWindowLongPtrA(dialog, DWLP_MSGRESULT, 0);
        return TRUE;
      }
      // Close is left to the default handling, which comes back as WM_COMMAND with IDCANCEL.
      return FALSE;
    case WM_COMMAND:
      // Continue; Escape, the close box and Close in the system menu are a plain Cancel.
      if (LOWORD(wParam) == IDC_NOTICE_CONTINUE || LOWORD(wParam) == IDCANCEL) {
        EndDialog(dialog, LOWORD(wParam) == IDC_NOTICE_CONTINUE ? IDOK : IDCANCEL);
        return TRUE;
      }
      return FALSE;
    // The window is destroyed before DialogBoxParamA returns, so the notice still exists here.
    case WM_DESTROY:
      if (notice) {
        DestroyNoticeIcons(notice->icons);
        if (notice->heading) DeleteObject(notice->heading);
        notice->heading = nullptr;
      }
      return FALSE;
    default:
      return FALSE;
  }
}

std::string OwnNoticePage() {
  HRSRC found = FindResourceA(Module(), MAKEINTRESOURCEA(IDR_PRESETUP_NOTICE_PAGE), RT_HTML);
  HGLOBAL loaded = found ? LoadResource(Module(), found) : nullptr;
  const char* bytes = loaded ? static_cast<const char*>(LockResource(loaded)) : nullptr;
  // The length comes from the resource table, as the data need not end in a zero. A failed step
  // gives an empty string.
  return bytes ? std::string(bytes, SizeofResource(Module(), found)) : std::string();
}

int RunNativeNotice(const std::string& html) {
  NativeNotice notice;
  // Without the page the dialog keeps its template's own words, which are the same.
  ReadNoticeText(html, notice.text);
  // Blocks until EndDialog and returns its value, IDOK or IDCANCEL; if the dialog cannot be
  // created the result is neither, normally -1.
  const INT_PTR result = DialogBoxParamA(Module(), MAKEINTRESOURCEA(IDD_PRESETUP_NATIVE), nullptr,
                                         NativeNoticeProc, reinterpret_cast<LPARAM>(&notice));
  return static_cast<int>(result);
}
