#pragma once
// The folder browser, over the desktop's folder chooser.
#include <string>

class wxWindow;

// Browse flags.
constexpr unsigned BIF_RETURNONLYFSDIRS = 0x0001;   // only file-system folders
constexpr unsigned BIF_RETURNFSANCESTORS = 0x0008;  // (the chooser shows only those anyway)

// Shows the folder chooser owned by owner with the title, opened at startFolder when that is an
// existing host folder. Returns the chosen folder's host path, or an empty text when the user
// cancels or, with BIF_RETURNONLYFSDIRS, the choice is not a folder of the file system.
std::string BrowseForFolder(wxWindow* owner, const std::string& title, unsigned flags,
                            const std::string& startFolder = std::string());
