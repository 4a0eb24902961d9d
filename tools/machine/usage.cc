/*
 * Looks for a help flag at any position in the arguments and reports bad usage on stderr; usage
 * must bring its own final newline.
 */
#include <fmt/format.h>

#include "tools/machine/commands.h"

bool WantsHelp(const Args& args) {
  for (const std::string& arg : args)
    if (arg == "--help" || arg == "-h") return true;
  return false;
}

int Usage(const char* command, const std::string& problem, const char* usage) {
  fmt::print(stderr, "glaven-machine {}: {}\nusage: {}", command, problem, usage);
  return kUsageError;
}
