#include "builder/view/builder_mode.h"

#include <cstdio>

#include "builder/view/builder_dlg.h"
#include "builder/view/builder_prompts.h"

namespace {
// The start-up's refusal code: the builder cannot run here.
constexpr int kExitNoDisplay = 2;
}  // namespace

int RunBuilderDialog(bool haveWindows) {
  if (!haveWindows) {
    std::fputs(
        "GlavenSetup: the package builder needs a display; without one, build installers "
        "with glaven-pack (glaven-pack build --help)\n",
        stderr);
    return kExitNoDisplay;
  }
  CDesktopPrompts prompts;
  CBuilderDlg dialog(nullptr, prompts);
  dialog.ShowModal();  // whichever button closed it
  return 0;
}
