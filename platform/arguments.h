#pragma once
// The arguments of this process (apart from platform/process.h, for code that includes the
// system's own headers).
#include <string>
#include <vector>

namespace platform {

// The arguments this process was started with, its program name not included, as the system
// holds them: on Windows the UTF-16 command line (GetCommandLineW) split as CommandLineToArgvW
// splits it, whatever the code page; here the bytes of /proc/self/cmdline.
std::vector<std::string> GetProcessArguments();

}  // namespace platform
