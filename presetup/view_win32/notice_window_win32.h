#pragma once
// What both notice dialogs share on Windows: icon 128 as the window's icons, the About item of
// the system menu (string 101, command 16) and its box (dialog 100), and a window that is seen
// however the program was started (the installer starts it with the hidden show state).
#include <windows.h>

struct NoticeIcons {
  HICON big = nullptr;
  HICON small = nullptr;
};

// Sets icon 128 on the dialog; the caller destroys the icons when the window has gone.
NoticeIcons SetNoticeIcons(HWND dialog);
void DestroyNoticeIcons(NoticeIcons& icons);
// Appends a separator and the About item when string 101 is there.
void AddAboutItem(HWND dialog);
// WM_SYSCOMMAND: true when the command was the About item (and the box has been shown).
bool HandleAboutCommand(HWND dialog, WPARAM command);
// Shows the dialog in front, whatever show state the program was started with.
void ShowInFront(HWND dialog);
