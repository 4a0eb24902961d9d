#include "builder/view_win32/builder_choosers_win32.h"

#include <commdlg.h>
#include <shlobj.h>

#include <string>
#include <vector>

#include "builder/builder_dialog.h"
#include "builder/chosen_paths.h"
#include "platform/win32/com_scope.h"
#include "platform/win32/wide.h"

namespace {

using platform::win32::Narrow;
using platform::win32::Wide;

int CALLBACK StartAtFolder(HWND browser, UINT message, LPARAM, LPARAM startFolder) {
  // A typed path is not taken by every browser: select the folder instead.
  if (message == BFFM_INITIALIZED && startFolder)
    SendMessageW(browser, BFFM_SETSELECTIONW, TRUE, startFolder);
  return 0;
}

// What went wrong in a chooser is said in a box of its own; the dialog then keeps its paths.
void ReportChooserFailure(HWND owner, const std::string& text) {
  MessageBoxW(owner, Wide(text).c_str(), Wide(kBuilderBoxCaption).c_str(), MB_OK | MB_ICONERROR);
}

// The longest path Windows names; the dialogs write the chosen one whole into this buffer.
constexpr DWORD kFileBufferChars = 32768;

std::optional<std::string> RunFileDialog(HWND owner, const std::string& filterPairs,
                                         const std::string& startFile, bool save) {
  std::vector<wchar_t> file(kFileBufferChars, L'\0');
  const std::wstring start = Wide(startFile);
  if (start.size() < file.size()) start.copy(file.data(), start.size());
  const std::wstring filter = FileDialogFilter(filterPairs);
  OPENFILENAMEW ofn = {};
  ofn.lStructSize = sizeof(ofn);
  ofn.hwndOwner = owner;
  ofn.lpstrFilter = filter.c_str();
  ofn.nFilterIndex = 1;
  ofn.lpstrFile = file.data();
  ofn.nMaxFile = static_cast<DWORD>(file.size());
  ofn.Flags = OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT | OFN_EXPLORER | OFN_NOCHANGEDIR;
  BOOL chosen = FALSE;
  {
    const CCurrentFolderKept current;
    chosen = save ? GetSaveFileNameW(&ofn) : GetOpenFileNameW(&ofn);
  }
  const char* chooser = save ? "save" : "open";
  if (!chosen) {
    // Zero is the user's cancel; anything else is the chooser failing.
    const DWORD error = CommDlgExtendedError();
    if (error == FNERR_BUFFERTOOSMALL)
      ReportChooserFailure(owner, std::string("The name chosen in the ") + chooser +
                                      " dialog is longer than the " +
                                      std::to_string(kFileBufferChars - 1) +
                                      " characters it can hold.");
    else if (error != 0)
      ReportChooserFailure(owner, std::string("The ") + chooser + " dialog failed (error " +
                                      std::to_string(error) + ").");
    return std::nullopt;
  }
  if (file[0] == L'\0') {
    ReportChooserFailure(owner, std::string("The ") + chooser + " dialog gave no file name.");
    return std::nullopt;
  }
  return Narrow(file.data());
}

}  // namespace

std::wstring FileDialogFilter(const std::string& filter) {
  std::wstring result = Wide(filter);
  for (wchar_t& c : result)
    if (c == L'|') c = L'\0';
  // The string's own terminator closes the list after the last pair's.
  while (result.size() >= 2 && result[result.size() - 1] == L'\0' &&
         result[result.size() - 2] == L'\0')
    result.pop_back();
  return result;
}

std::optional<std::string> ChooseFolderWin32(HWND owner, const std::string& title,
                                             unsigned browseFlags, const std::string& startFolder) {
  // The shell's windows need COM on this thread; the caller's own initialisation is kept.
  platform::win32::ComScope com;
  wchar_t name[MAX_PATH] = {};  // the chosen folder's display name only, as the browser asks
  const std::wstring wideTitle = Wide(title);
  const std::wstring start = Wide(startFolder);
  BROWSEINFOW info = {};
  info.hwndOwner = owner;
  info.pszDisplayName = name;
  info.lpszTitle = wideTitle.c_str();
  info.ulFlags = browseFlags;
  info.lpfn = StartAtFolder;
  info.lParam = start.empty() ? 0 : reinterpret_cast<LPARAM>(start.c_str());
  LPITEMIDLIST item = SHBrowseForFolderW(&info);
  if (!item) return std::nullopt;
  // This form of the call, the one every system has, holds no more than MAX_PATH characters.
  wchar_t path[MAX_PATH] = {};
  const BOOL isFolder = SHGetPathFromIDListW(item, path);
  CoTaskMemFree(item);
  if (!isFolder || path[0] == L'\0') {
    ReportChooserFailure(owner, "The folder \"" + Narrow(name) +
                                    "\" has no path of fewer than " + std::to_string(MAX_PATH) +
                                    " characters; choose another folder.");
    return std::nullopt;
  }
  return Narrow(path);
}

std::optional<std::string> ChooseFileToOpenWin32(HWND owner, const std::string& filter,
                                                 const std::string& startFile) {
  return RunFileDialog(owner, filter, startFile, false);
}

std::optional<std::string> ChooseFileToSaveWin32(HWND owner, const std::string& filter) {
  return RunFileDialog(owner, filter, std::string(), true);
}

bool AskYesNoWin32(HWND owner, const std::string& text) {
  return MessageBoxW(owner, Wide(text).c_str(), Wide(kBuilderBoxCaption).c_str(),
                     MB_YESNO | MB_ICONQUESTION) == IDYES;
}
