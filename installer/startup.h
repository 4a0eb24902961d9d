#pragma once
// The start-up of GlavenSetup: the checks that decide whether the setup may run at all, and the
// choice between the installer and the package builder.
#include <optional>
#include <string>
#include <vector>

constexpr char kSingleInstanceMutexName[] = "Q7Setup-{BD96C3D5-2D35-43a5-97C4-FBDB39802CDC}";

// What runs once the checks have passed; each returns the exit code of the process.
class SetupModes {
 public:
  virtual ~SetupModes() = default;
  virtual int RunSilentInstaller(const std::optional<std::string>& silentArgument) = 0;
  virtual int RunInteractiveInstaller() = 0;
  virtual int RunBuilder() = 0;
};

// Runs the start-up over the command-line tokens (the program's name not included) and returns
// the exit code (installer/exit_codes.h). The single-instance mutex stays held until the
// process ends.
int RunSetupStartup(const std::vector<std::string>& tokens, SetupModes& modes);
