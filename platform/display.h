#pragma once
// Whether there is a screen to show windows on.

#include <string>

namespace platform {

// True when the process was given a display (the window system's DISPLAY is set and not
// empty). Without one every message box goes to standard error and no window is opened.
bool HasDisplay();
// The display's name as the process was given it (DISPLAY); empty without one.
std::string GetDisplayName();

}  // namespace platform
