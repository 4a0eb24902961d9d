#pragma once
// The windows through which the builder asks the user: the folder browser, the file choosers
// and the Yes/No question, each owned by the builder dialog. None when the user cancels, and
// none after a failure, which the chooser has already told the user in a box.
#include <windows.h>

#include <optional>
#include <string>

// The folder browser, titled title, with the browse flags, opening at startFolder (when it
// exists).
std::optional<std::string> ChooseFolderWin32(HWND owner, const std::string& title,
                                             unsigned browseFlags, const std::string& startFolder);
// The open dialog (no read-only box, asks before overwriting), opened on startFile.
std::optional<std::string> ChooseFileToOpenWin32(HWND owner, const std::string& filter,
                                                 const std::string& startFile);
// The save dialog (no read-only box, asks before it names an existing file).
std::optional<std::string> ChooseFileToSaveWin32(HWND owner, const std::string& filter);
// A Yes/No question box with the builder's caption; anything but Yes (Escape gives IDCANCEL
// under Wine) is No.
bool AskYesNoWin32(HWND owner, const std::string& text);

// "A|b||" -> "A\0b\0\0": the pairs of a filter in the form the file dialogs take.
std::wstring FileDialogFilter(const std::string& filter);
