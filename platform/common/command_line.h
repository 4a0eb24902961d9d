#pragma once
// The two halves of a Windows command line (internal to the platform implementations).
#include <string>
#include <vector>

namespace platform::common {

// The program name as CommandLineToArgvW takes it (no escapes; quoted to the next quote, else
// to the first blank); returns where the arguments begin.
size_t SplitProgramToken(const std::string& commandLine, std::string& program);
// The arguments after the program name, by CommandLineToArgvW's rules for them.
std::vector<std::string> SplitArguments(const std::string& text);

}  // namespace platform::common
