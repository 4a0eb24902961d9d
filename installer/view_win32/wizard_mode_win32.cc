/*
 * Registers the common control classes, runs the wizard dialog with its default flow, and maps
 * each way it can end to a process exit code.
 */
#include "installer/view_win32/wizard_mode_win32.h"

#include <windows.h>

#include <commctrl.h>

#include "installer/exit_codes.h"
#include "installer/process_values.h"
#include "installer/view_win32/wizard_dialog_win32.h"
#include "platform/message_box.h"

int RunWin32Wizard() {
  // Creating a dialog fails when its template names an unregistered control class, so this comes
  // before Initialise.
  INITCOMMONCONTROLSEX controls{sizeof controls, ICC_WIN95_CLASSES};
  InitCommonControlsEx(&controls);

  CQ7SetupDialog dialog;
  switch (dialog.Initialise(true)) {
    case CQ7SetupDialog::Start::Ready:
      break;
    case CQ7SetupDialog::Start::CancelledInNotice:
      // Ends the setup before any window is shown.
      return kExitCancelled;
    case CQ7SetupDialog::Start::WindowFailed:
      platform::ShowMessageBox("Setup cannot create its wizard window", GetMessageBoxCaption(),
                               platform::BoxIcon::Error);
      return kExitRefused;
  }
  dialog.RunModal();
  return dialog.GetFlow().GetExitCode();
}
