#pragma once
// The program icon (icon 473 of GlavenSetup's resources) for window icons and the About box.
#include <wx/bitmap.h>
#include <wx/iconbndl.h>

constexpr int IDR_MAINFRAME = 473;

// The icon at 32 and 16 pixels, the big and small icons of a window; empty when the running program
// carries no such icon (the window then shows the desktop's default).
wxIconBundle LoadProgramIcons();

// The icon at its own size; an invalid bitmap when the program carries none.
wxBitmap LoadProgramBitmap();
