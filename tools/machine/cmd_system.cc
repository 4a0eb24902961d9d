#include <cstdio>

#include "tools/machine/commands.h"

// Placeholders until the restart and the devices land.
int RunReboot(const Args&) {
  std::fprintf(stderr, "glaven-machine reboot: not available yet\n");
  return kUsageError;
}

int RunDevice(const Args&) {
  std::fprintf(stderr, "glaven-machine device: not available yet\n");
  return kUsageError;
}
