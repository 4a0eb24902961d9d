#include "installer/view/wizard_mode.h"

#include "installer/exit_codes.h"
#include "installer/process_values.h"
#include "platform/message_box.h"

// Until the wizard exists nothing is installed, which a script must not take for success.
int RunWizard(bool /*haveWindows*/) {
  platform::ShowMessageBox("The setup wizard is not available yet", GetMessageBoxCaption(),
                           platform::BoxIcon::Information);
  return kExitInstallFailed;
}
