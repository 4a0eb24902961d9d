#include "installer/view/wizard_mode.h"

#include <string>

#include <fmt/printf.h>
#include <wx/app.h>

#include "installer/exit_codes.h"
#include "installer/process_values.h"
#include "installer/view/q7_setup_dialog.h"
#include "platform/display.h"
#include "platform/message_box.h"

int RunWizard(bool haveWindows) {
  const std::string display = platform::GetDisplayName();
  if (!haveWindows) {
    // Without a display the wizard would wait for nobody; a script learns it at once.
    const std::string where = !display.empty()
                                  ? fmt::sprintf("the display \"%s\" cannot be opened", display)
                                  : std::string("no display is set (DISPLAY)");
    platform::ShowMessageBox(
        fmt::sprintf("Setup cannot show its wizard: %s. Start it with -silent to install "
                     "without windows.",
                     where),
        GetMessageBoxCaption(), platform::BoxIcon::Error);
    return kExitRefused;
  }

  auto* dialog = new CQ7SetupDialog();
  wxTheApp->SetTopWindow(dialog);
  switch (dialog->Initialise(true)) {
    case CQ7SetupDialog::Start::Ready:
      break;
    case CQ7SetupDialog::Start::CancelledInNotice:
      // Ends the setup before any window is shown.
      dialog->Destroy();
      return kExitCancelled;
    case CQ7SetupDialog::Start::WindowFailed:
      dialog->Destroy();
      platform::ShowMessageBox(
          fmt::sprintf("Setup cannot create its wizard window on the display \"%s\"",
                       display),
          GetMessageBoxCaption(), platform::BoxIcon::Error);
      return kExitRefused;
  }
  dialog->ShowModal();
  const int exitCode = dialog->GetExitCode();
  dialog->Destroy();
  return exitCode;
}
