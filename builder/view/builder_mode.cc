#include "builder/view/builder_mode.h"

#include "platform/message_box.h"

int RunBuilderDialog(bool /*haveWindows*/) {
  platform::ShowMessageBox("The package builder dialog is not available yet; use glaven-pack",
                           "GlavenSetup", platform::BoxIcon::Information);
  return 0;
}
