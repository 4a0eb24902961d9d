#pragma once
// The installation without any window: the report goes to the setup log file and the computer
// restarts at the end.
#include <optional>
#include <string>

// silentArgument is the plain argument that followed "silent", kept and never read.
// Returns the exit code of the process (installer/exit_codes.h).
int RunSilentInstallation(const std::optional<std::string>& silentArgument);
