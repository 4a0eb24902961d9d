// GlavenSetup: the installer when its own file carries a package, the package builder otherwise.
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "installer/command_line.h"
#include "installer/exit_codes.h"
#include "installer/process_values.h"
#include "installer/silent_installation.h"
#include "installer/startup.h"
#include "platform/message_box.h"
#ifdef GLAVEN_WITH_GUI
#include "installer/view/window_message_boxes.h"
#endif

namespace {

class GlavenSetupModes : public SetupModes {
 public:
  int RunSilentInstaller(const std::optional<std::string>& silentArgument) override {
    return RunSilentInstallation(silentArgument);
  }
  // Until the wizard exists nothing is installed, which a script must not take for success.
  int RunInteractiveInstaller() override {
    platform::ShowMessageBox("The setup wizard is not available yet", GetMessageBoxCaption(),
                             platform::BoxIcon::Information);
    return kExitInstallFailed;
  }
  int RunBuilder() override {
    platform::ShowMessageBox("The package builder dialog is not available yet; use glaven-pack",
                             GetMessageBoxCaption(), platform::BoxIcon::Information);
    return kExitSuccess;
  }
};

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> tokens(argv + 1, argv + argc);

#ifdef GLAVEN_WITH_GUI
  // Windows only with a display and never in a silent run, which must not wait for anybody.
  CSetupCommandLineInfo commandLine;
  commandLine.ParseCommandLine(tokens);
  const char* display = std::getenv("DISPLAY");
  std::unique_ptr<WindowMessageBoxes> windows;
  if (display && *display && !commandLine.m_bSilent)
    windows = WindowMessageBoxes::Start(argc, argv);
#endif

  GlavenSetupModes modes;
  const int exitCode = RunSetupStartup(tokens, modes);
  std::fflush(stdout);
  return exitCode;
}
