// GlavenPreSetup on Windows: the pre-setup notice that GlavenSetup carries, writes to the
// temporary folder and waits for. It takes no arguments, writes nothing, and its exit code
// carries nothing: the installer learns of a cancel from the event alone.
#include <windows.h>

#include <commctrl.h>
#include <ole2.h>

#include <string>

#include "core/resource_ids.h"
#include "presetup/message_page.h"
#include "presetup/view_win32/native_notice_win32.h"
#include "presetup/view_win32/pre_setup_dlg_win32.h"

namespace {

std::string ModulePath() {
  char path[1024] = "";
  const DWORD length = GetModuleFileNameA(nullptr, path, sizeof path);
  return length > 0 && length < sizeof path ? std::string(path, length) : std::string();
}

}  // namespace

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
  INITCOMMONCONTROLSEX controls{sizeof controls, ICC_STANDARD_CLASSES};
  InitCommonControlsEx(&controls);
  // The browser control is an apartment-model OLE control.
  const bool ole = SUCCEEDED(OleInitialize(nullptr));
  {
    CPreSetupDlg dialog(MessagePageUrl(), ModulePath());
    if (ole && dialog.Create())
      dialog.RunModal();
    else
      RunNativeNotice(OwnNoticePage());
  }
  if (ole) OleUninitialize();
  return 0;
}
