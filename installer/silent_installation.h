#pragma once
// The installation without any window: the report goes to the setup log file and the computer
// restarts at the end (unless -norestart leaves that to whoever started it).
#include <optional>
#include <string>

// silentArgument is the plain argument that followed "silent", kept and never read.
// Returns the exit code of the process (installer/exit_codes.h).
int RunSilentInstallation(const std::optional<std::string>& silentArgument);

// A silent run refused before the installation began (the restart of an earlier installation
// is still due): the log gets the run's first row and message, so that the refusal is found
// where the run's rows would be.
void LogRefusedSilentRun(const std::string& message);
