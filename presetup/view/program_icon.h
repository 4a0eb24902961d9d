#pragma once
// Icon 128 of the program file, the notice's big and small window icon and the About box's.
#include <string>

#include <wx/iconbndl.h>

constexpr int kProgramIconNumber = 128;

// Empty when the file carries no such icon.
wxIconBundle LoadProgramIcon(const std::string& modulePath);
