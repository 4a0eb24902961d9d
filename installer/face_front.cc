// GlavenSetup with windows on Linux: the windows are a module the program carries
// (installer/setup_face.h), loaded only by a run that shows them. A silent run and the usage
// text never load it, so they cost no more than the build without windows.
#include <cstdio>
#include <string>
#include <vector>

#include "installer/command_line.h"
#include "installer/exit_codes.h"
#include "installer/process_values.h"
#include "installer/setup_face.h"
#include "installer/setup_front.h"
#include "installer/silent_installation.h"
#include "installer/startup.h"
#include "platform/carried_module.h"
#include "platform/display.h"
#include "platform/message_box.h"
#include "platform/resources.h"

namespace {

// The face's entry point of that name; null after saying why it cannot be had. The module
// stays loaded until the process ends.
void* LoadFaceEntryAddress(const char* name) {
  static void* module = nullptr;
  std::string failure;
  if (module == nullptr) {
    std::vector<uint8_t> bytes;
    if (!platform::LoadOwnResource(kFaceResourceType, kFaceResourceNumber, bytes))
      failure = "this program carries no window module (resource FACE 1)";
    else
      module = platform::LoadCarriedModule("glaven-face", bytes.data(), bytes.size(), failure);
  }
  void* entry = module != nullptr ? platform::FindCarriedModuleEntry(module, name, failure)
                                  : nullptr;
  if (entry == nullptr)
    platform::ShowMessageBox("the windows could not be loaded: " + failure,
                             GetMessageBoxCaption(), platform::BoxIcon::Error);
  return entry;
}

template <typename Entry>
Entry LoadFaceEntry(const char* name) {
  return reinterpret_cast<Entry>(LoadFaceEntryAddress(name));
}

class LoadingModes : public SetupModes {
 public:
  LoadingModes(int& argc, char** argv) : m_argc(argc), m_argv(argv) {}
  int RunSilentInstaller(const std::optional<std::string>& silentArgument) override {
    return RunSilentInstallation(silentArgument);
  }
  int RunInteractiveInstaller() override {
    const auto run = LoadFaceEntry<FaceRunWizard>(kFaceRunWizardEntry);
    return run != nullptr ? run() : kExitRefused;
  }
  int RunBuilder() override {
    const auto run = LoadFaceEntry<FaceRunBuilder>(kFaceRunBuilderEntry);
    return run != nullptr ? run(&m_argc, m_argv) : kExitRefused;
  }

 private:
  int& m_argc;
  char** m_argv;
};

}  // namespace

int RunGlavenSetup(int argc, char** argv) {
  const std::vector<std::string> tokens(argv + 1, argv + argc);
  CSetupCommandLineInfo commandLine;
  commandLine.ParseCommandLine(tokens);
  if (platform::HasDisplay() && !commandLine.m_bSilent && !commandLine.m_bUsage) {
    const auto run = LoadFaceEntry<FaceRunSetup>(kFaceRunSetupEntry);
    return run != nullptr ? run(&argc, argv) : kExitRefused;
  }
  LoadingModes modes(argc, argv);
  const int exitCode = RunSetupStartup(tokens, modes);
  std::fflush(stdout);
  return exitCode;
}
