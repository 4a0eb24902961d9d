#pragma once
// What a click on one of the pages' buttons (elements of class "Buttons") does, by the element's
// id, compared without regard to letter case.
#include <string>

enum class ClickAction {
  None,           // no id, or an id of no meaning
  Continue,       // "continue", "skip": the dialog ends with OK
  CancelInstall,  // "cancel": the installer is told to stop, the dialog ends with Cancel
  Refresh,        // "refresh": the message page again
};

ClickAction ActionForElementId(const std::string& id);
