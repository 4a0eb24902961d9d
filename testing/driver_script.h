#pragma once
// Scripts that drive windows from outside, as a person would, with the functions of
// testing/view/x_driver.sh (waits for windows, drawing and ends; keys and clicks by xdotool).
#include <string>

namespace testing_support {

// The driver library, for a script to source.
std::string DriverLibraryPath();

// Writes the bash script to dir/drive.sh with the library sourced first and runs it in dir under
// an X server of its own (Xvfb, 1280x1024); returns its exit status and what it printed.
int RunDriverScript(const std::string& dir, const std::string& script, std::string& output);

}  // namespace testing_support
