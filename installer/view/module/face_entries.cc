// The window face's entry points: the wizard and the builder dialog when a display is there,
// message boxes as windows. The program calls them by name once it has loaded this module.
#include <cstdio>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "builder/view/builder_mode.h"
#include "installer/setup_face.h"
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

#define GLAVEN_FACE_ENTRY extern "C" __attribute__((visibility("default")))

GLAVEN_FACE_ENTRY int GlavenFaceRunSetup(int* argc, char** argv) {
  // Start-up messages are windows too, so the display is opened before the start-up.
  std::unique_ptr<WindowMessageBoxes> windows = WindowMessageBoxes::Start(*argc, argv);
  WindowModes modes(windows, *argc, argv);
  const int exitCode = RunSetupStartup(std::vector<std::string>(argv + 1, argv + *argc), modes);
  std::fflush(stdout);
  return exitCode;
}

GLAVEN_FACE_ENTRY int GlavenFaceRunWizard() { return RunWizard(false); }

GLAVEN_FACE_ENTRY int GlavenFaceRunBuilder(int* argc, char** argv) {
  std::unique_ptr<WindowMessageBoxes> windows;
  WindowModes modes(windows, *argc, argv);
  return modes.RunBuilder();
}

// The signatures the program calls them by.
static_assert(std::is_same_v<decltype(&GlavenFaceRunSetup), FaceRunSetup>);
static_assert(std::is_same_v<decltype(&GlavenFaceRunWizard), FaceRunWizard>);
static_assert(std::is_same_v<decltype(&GlavenFaceRunBuilder), FaceRunBuilder>);
