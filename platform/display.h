#pragma once
// Whether there is a screen to show windows on.

namespace platform {

// True when the process was given a display (the window system's DISPLAY is set and not
// empty). Without one every message box goes to standard error and no window is opened.
bool HasDisplay();

}  // namespace platform
