#pragma once
// Helpers of the in-process window tests.
#include <functional>
#include <string>

#include <wx/image.h>
#include <wx/window.h>

namespace testing_support {

// Runs the event loop until done() holds or timeoutMs pass; returns done().
bool WaitUntil(const std::function<bool()>& done, int timeoutMs = 5000);
// Runs the event loop for about ms milliseconds (lets windows map and paint).
void Pump(int ms = 100);
// What the screen shows of the window now.
wxImage ScreenImage(wxWindow* window);
// Saves what the screen shows of the window as a PNG (for a person to look at).
bool SaveWindowShot(wxWindow* window, const std::string& path);

}  // namespace testing_support
