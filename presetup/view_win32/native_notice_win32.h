#pragma once
// The notice where no browser can show it: page 129's words (heading, paragraphs, its one button
// "Continue with the Installation >>") as a plain dialog, template 131, with the same endings as
// the page: Continue ends it with OK, the close box with a plain Cancel (the installation goes on
// either way; the page offers no cancel).
#include <string>

#include <windows.h>

// Runs the dialog modally; IDOK or IDCANCEL (-1 when it cannot be shown). html: page 129.
int RunNativeNotice(const std::string& html);

// Page 129 of the running program; empty when it carries none.
std::string OwnNoticePage();

// The dialog procedure, for tests that run the template themselves.
INT_PTR CALLBACK NativeNoticeProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
