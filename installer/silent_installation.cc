#include "installer/silent_installation.h"

#include <cstdio>

#include "installer/exit_codes.h"

// Stand-in until the installation sequence lands.
int RunSilentInstallation(const std::optional<std::string>& /*silentArgument*/) {
  std::fprintf(stderr, "silent installation: not available yet\n");
  return kExitInstallFailed;
}
