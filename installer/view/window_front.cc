// GlavenSetup with windows: the wizard and the builder dialog when a display is there, message
// boxes as windows; a silent run never opens the display, since it must not wait for anybody.
#include <cstdio>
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
#include "platform/display.h"

namespace {

class WindowModes : public SetupModes {
 public:
  WindowModes(std::unique_ptr<WindowMessageBoxes>& windows, int& argc, char** argv)
      : m_bHaveWindows(windows != nullptr), m_windows(windows), m_argc(argc), m_argv(argv) {}
  int RunSilentInstaller(const std::optional<std::string>& silentArgument) override {
    return RunSilentInstallation(silentArgument);
  }
  int RunInteractiveInstaller() override { return RunWizard(m_bHaveWindows); }
  int RunBuilder() override {
    // Without a package the command line plays no part: "silent" keeps no window away.
    if (!m_windows && platform::HasDisplay()) m_windows = WindowMessageBoxes::Start(m_argc, m_argv);
    return RunBuilderDialog(m_windows != nullptr);
  }

 private:
  bool m_bHaveWindows;
  std::unique_ptr<WindowMessageBoxes>& m_windows;
  int& m_argc;
  char** m_argv;
};

}  // namespace

int RunGlavenSetup(int argc, char** argv) {
  const std::vector<std::string> tokens(argv + 1, argv + argc);
  CSetupCommandLineInfo commandLine;
  commandLine.ParseCommandLine(tokens);
  std::unique_ptr<WindowMessageBoxes> windows;
  if (platform::HasDisplay() && !commandLine.m_bSilent && !commandLine.m_bUsage)
    windows = WindowMessageBoxes::Start(argc, argv);

  WindowModes modes(windows, argc, argv);
  const int exitCode = RunSetupStartup(tokens, modes);
  std::fflush(stdout);
  return exitCode;
}
