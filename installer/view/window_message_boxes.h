#pragma once
// Message boxes as windows, for runs that have a display. Holds the window system open for as
// long as it lives.
#include <memory>
#include <string>

#include "platform/message_box.h"

class wxWindow;

// One message box window over parent (null: none), modal until answered.
platform::BoxAnswer ShowWindowMessageBox(wxWindow* parent, const std::string& text,
                                         const std::string& caption, platform::BoxIcon icon,
                                         platform::BoxButtons buttons);

class WindowMessageBoxes {
 public:
  // Opens the display and routes the process's message boxes to windows; null when the display
  // cannot be opened, and the messages keep going to standard error.
  static std::unique_ptr<WindowMessageBoxes> Start(int& argc, char** argv);
  ~WindowMessageBoxes();  // back to standard error, window system closed

  WindowMessageBoxes(const WindowMessageBoxes&) = delete;
  WindowMessageBoxes& operator=(const WindowMessageBoxes&) = delete;

 private:
  WindowMessageBoxes() = default;
};
