// GlavenSetup on Windows: the wizard and the builder as dialogs from the program's own
// templates, message boxes as windows; a silent run opens no window, since it must not wait for
// anybody, and writes its report to standard error as the console program did.
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "builder/view_win32/builder_mode_win32.h"
#include "installer/command_line.h"
#include "installer/exit_codes.h"
#include "installer/process_values.h"
#include "installer/setup_front.h"
#include "installer/silent_installation.h"
#include "installer/startup.h"
#include "installer/view_win32/console_attach.h"
#include "installer/view_win32/message_boxes_win32.h"
#include "installer/view_win32/wizard_mode_win32.h"
#include "platform/message_box.h"
#include "platform/arguments.h"

namespace {

class Win32Modes : public SetupModes {
 public:
  explicit Win32Modes(std::optional<CWin32MessageBoxes>& boxes) : m_boxes(boxes) {}
  int RunSilentInstaller(const std::optional<std::string>& silentArgument) override {
    return RunSilentInstallation(silentArgument);
  }
  int RunInteractiveInstaller() override { return RunWin32Wizard(); }
  // Without a package the command line plays no part: "silent" keeps no window away.
  int RunBuilder() override {
    if (!m_boxes) m_boxes.emplace();  // its questions and failures are boxes, -silent or not
    return RunWin32Builder();
  }

 private:
  std::optional<CWin32MessageBoxes>& m_boxes;
};

}  // namespace

int RunGlavenSetup(int, char**) {
  AttachToParentConsole();
  // The arguments as typed, whatever the code page: the ANSI argv would turn every character
  // outside it into '?' and hand UTF-8 readers bytes that are no UTF-8.
  const std::vector<std::string> tokens = platform::GetProcessArguments();
  CSetupCommandLineInfo commandLine;
  commandLine.ParseCommandLine(tokens);
  std::optional<CWin32MessageBoxes> boxes;
  if (!commandLine.m_bSilent) boxes.emplace();

  Win32Modes modes(boxes);
  const int exitCode = RunSetupStartup(tokens, modes);
  std::fflush(stdout);
  std::fflush(stderr);
  return exitCode;
}
