#include <cstdio>

#include "tools/machine/commands.h"

// Placeholder until the registry lands.
int RunReg(const Args&) {
  std::fprintf(stderr, "glaven-machine reg: not available yet\n");
  return kUsageError;
}
