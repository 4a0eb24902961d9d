// GlavenSetup built without windows: only the silent installation can run.
#include <cstdio>
#include <string>
#include <vector>

#include "installer/exit_codes.h"
#include "installer/process_values.h"
#include "installer/setup_front.h"
#include "installer/silent_installation.h"
#include "installer/startup.h"
#include "platform/message_box.h"

namespace {

// The modes handed to the shared startup code. Only the silent one does any work; the other two
// tell the user what to run instead and return kExitRefused, so a calling script sees a failure.
class ConsoleModes : public SetupModes {
 public:
  int RunSilentInstaller(const std::optional<std::string>& silentArgument) override {
    return RunSilentInstallation(silentArgument);
  }
  int RunInteractiveInstaller() override {
    platform::ShowMessageBox("This GlavenSetup was built without windows; run it with -silent",
                             GetMessageBoxCaption(), platform::BoxIcon::Error);
    return kExitRefused;
  }
  int RunBuilder() override {
    platform::ShowMessageBox("This GlavenSetup was built without windows; use glaven-pack",
                             GetMessageBoxCaption(), platform::BoxIcon::Error);
    return kExitRefused;
  }
};

}  // namespace

int RunGlavenSetup(int argc, char** argv) {
  ConsoleModes modes;
  // The range begins after argv[0], so the startup code receives the arguments without the
  // program's name.
  const int exitCode = RunSetupStartup(std::vector<std::string>(argv + 1, argv + argc), modes);
  // Writes out buffered output before returning, so that it does not depend on how the caller ends
  // the process.
  std::fflush(stdout);
  return exitCode;
}
