/*
 * Window dressing and the About box for a dialog, as free functions that keep no state of their
 * own. A dialog calls AddAboutItem and SetNoticeIcons while it initialises, passes its
 * WM_SYSCOMMAND messages to HandleAboutCommand, and gives the icons back to DestroyNoticeIcons
 * once its window is gone. The icons, the menu text and the box come from the resources of the
 * running executable.
 */
#include "presetup/view_win32/notice_window_win32.h"

#include "core/resource_ids.h"

namespace {

HINSTANCE Module() { return GetModuleHandleA(nullptr); }

INT_PTR CALLBACK AboutProc(HWND box, UINT message, WPARAM wParam, LPARAM) {
  if (message == WM_INITDIALOG) return TRUE;
  if (message == WM_COMMAND && (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL)) {
    EndDialog(box, LOWORD(wParam));
    return TRUE;
  }
  return FALSE;
}

// No LR_SHARED is passed, so the handle belongs to the caller and must go to DestroyIcon; it is
// null when loading fails.
HICON LoadIconOfSize(int width, int height) {
  return static_cast<HICON>(
      LoadImageA(Module(), MAKEINTRESOURCEA(IDR_PRESETUP_ICON), IMAGE_ICON, width, height, 0));
}

}  // namespace

NoticeIcons SetNoticeIcons(HWND dialog) {
  NoticeIcons icons;
  icons.big = LoadIconOfSize(GetSystemMetrics(SM_CXICON), GetSystemMetrics(SM_CYICON));
  icons.small = LoadIconOfSize(GetSystemMetrics(SM_CXSMICON), GetSystemMetrics(SM_CYSMICON));
  if (icons.big) SendMessageA(dialog, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(icons.big));
  if (icons.small)
    SendMessageA(dialog, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(icons.small));
  return icons;
}

void DestroyNoticeIcons(NoticeIcons& icons) {
  if (icons.big) DestroyIcon(icons.big);
  if (icons.small) DestroyIcon(icons.small);
  // The cleared handles turn a second call into a no-op.
  icons = NoticeIcons{};
}

void AddAboutItem(HWND dialog) {
  char text[256] = "";
  // Checked before the menu is touched, so a missing string leaves no stray separator.
  if (LoadStringA(Module(), IDS_PRESETUP_ABOUTBOX, text, sizeof text) <= 0 || !text[0]) return;
  HMENU menu = GetSystemMenu(dialog, FALSE);
  if (!menu) return;
  AppendMenuA(menu, MF_SEPARATOR, 0, nullptr);
  AppendMenuA(menu, MF_STRING, IDM_ABOUTBOX, text);
}

bool HandleAboutCommand(HWND dialog, WPARAM command) {
  // The system uses the low four bits of this wParam itself: with the command at 16, a value of
  // 0x12 masks to 0x10 and still matches.
  if ((command & ~static_cast<WPARAM>(0xF)) != IDM_ABOUTBOX) return false;
  DialogBoxParamA(Module(), MAKEINTRESOURCEA(IDD_PRESETUP_ABOUTBOX), dialog, AboutProc, 0);
  return true;
}

void ShowInFront(HWND dialog) {
  // The first ShowWindow of a process takes the show state its starter asked for (hidden,
  // from the installer); the second is ours.
  ShowWindow(dialog, SW_SHOWNORMAL);
  ShowWindow(dialog, SW_SHOWNORMAL);
  SetForegroundWindow(dialog);
}
