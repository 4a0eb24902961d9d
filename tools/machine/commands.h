#pragma once
// The commands of glaven-machine; args are the words after the command's name.
#include <string>
#include <vector>

using Args = std::vector<std::string>;

// init, info, set, path
int RunInit(const Args& args);
int RunInfo(const Args& args);
int RunSet(const Args& args);
int RunPath(const Args& args);
// reg query|add|delete|export|import|readonly
int RunReg(const Args& args);
// reboot; device NAME --answer TEXT [--once]
int RunReboot(const Args& args);
int RunDevice(const Args& args);

// Exit code for bad usage or bad values.
constexpr int kUsageError = 2;

// "--help" or "-h" among the words.
bool WantsHelp(const Args& args);
// Prints "glaven-machine COMMAND: PROBLEM" and the usage text on standard error; kUsageError.
int Usage(const char* command, const std::string& problem, const char* usage);
