#pragma once
// The usage text that "-?", "/?", "-help" and "--help" print on standard output.
#include <string>

// The options, what each does, the exit codes and where the setup log is; lines of at most 79
// characters, each ending in "\n".
std::string GetUsageText();
