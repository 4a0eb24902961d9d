#include "builder/view_win32/builder_mode_win32.h"

#include <windows.h>

#include <commctrl.h>

#include <cstdio>

#include "builder/view_win32/builder_dlg_win32.h"

namespace {
// The start-up's refusal code: the builder cannot run here.
constexpr int kExitNoWindow = 2;
}  // namespace

int RunWin32Builder() {
  INITCOMMONCONTROLSEX controls{sizeof controls, ICC_WIN95_CLASSES};
  InitCommonControlsEx(&controls);
  CBuilderDlg dialog;
  if (dialog.DoModal() == -1) {
    std::fprintf(stderr,
                 "GlavenSetup: the package builder's window cannot be shown (error %lu); build "
                 "installers with glaven-pack (glaven-pack build --help)\n",
                 GetLastError());
    return kExitNoWindow;
  }
  return 0;  // whichever button closed it
}
