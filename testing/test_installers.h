#pragma once
// Builder configurations and installers for the end-to-end tests, made with glaven-pack.
#include <string>

namespace testing_support {

// The example's configuration folder at config (replacing what is there), with the stand-in
// programs of the test tree: filterInstaller as its NDISInst.exe, and the COM fixture as its
// shell extension (or, without it, the script's line for the extension left out).
void CopyExampleConfig(const std::string& config, const std::string& filterInstaller = "NDISInst.exe",
                       bool withShellExtension = true);
// A key pair in config, small enough to be quick; the tool's exit status.
int MakeTestKeys(const std::string& config);
// Builds config's installer as output + ".exe", run from config since the script's sources are
// relative to it; the tool's exit status, and what it printed on standard error in printed.
int BuildTestInstaller(const std::string& config, const std::string& output,
                       std::string* printed = nullptr);

}  // namespace testing_support
