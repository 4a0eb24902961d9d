// GlavenSetup with windows: the wizard and the builder dialog when a display is there, message
// boxes as windows; a silent run never opens the display, since it must not wait for anybody.
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "builder/view/builder_mode.h"
#include "installer/command_line.h"
#include "installer/setup_front.h"
#include "installer/silent_installation.h"
#include "installer/startup.h"
#include "installer/view/window_message_boxes.h"
#include "installer/view/wizard_mode.h"

namespace {

class WindowModes : public SetupModes {
 public:
  explicit WindowModes(bool haveWindows) : m_bHaveWindows(haveWindows) {}
  int RunSilentInstaller(const std::optional<std::string>& silentArgument) override {
    return RunSilentInstallation(silentArgument);
  }
  int RunInteractiveInstaller() override { return RunWizard(m_bHaveWindows); }
  int RunBuilder() override { return RunBuilderDialog(m_bHaveWindows); }

 private:
  bool m_bHaveWindows;
};

}  // namespace

int RunGlavenSetup(int argc, char** argv) {
  const std::vector<std::string> tokens(argv + 1, argv + argc);
  CSetupCommandLineInfo commandLine;
  commandLine.ParseCommandLine(tokens);
  const char* display = std::getenv("DISPLAY");
  std::unique_ptr<WindowMessageBoxes> windows;
  if (display && *display && !commandLine.m_bSilent)
    windows = WindowMessageBoxes::Start(argc, argv);

  WindowModes modes(windows != nullptr);
  const int exitCode = RunSetupStartup(tokens, modes);
  std::fflush(stdout);
  return exitCode;
}
