#pragma once
// A program's icon resource (a PNG file) as window icons and as the About box's picture.
#include <string>

#include <wx/bitmap.h>
#include <wx/iconbndl.h>

// The icon at 32 and 16 pixels, the big and small icons of a window; empty when the program
// carries no such icon (the window then shows the desktop's default). modulePath: the program
// file that carries it (Windows form); empty for the running program.
wxIconBundle LoadProgramIcons(int iconNumber, const std::string& modulePath = std::string());

// The icon at its own size; an invalid bitmap when the program carries none.
wxBitmap LoadProgramBitmap(int iconNumber, const std::string& modulePath = std::string());
