#pragma once
// What the installation engine needs of the window that drives it. The wizard implements it
// over its buttons, its progress page and message boxes; a silent run implements it without
// any window.
#include <string>

#include "platform/message_box.h"

class CEventList;

// Results of ending the dialog, as the platform's dialogs give them.
constexpr int kDialogOk = 1;
constexpr int kDialogCancel = 2;

class IInstallationHost {
 public:
  virtual ~IInstallationHost() = default;

  // A message box with the setup's caption. Returns the user's answer (Ok for an Ok box).
  virtual platform::BoxAnswer ShowMessage(const std::string& text, platform::BoxButtons buttons,
                                          platform::BoxIcon icon = platform::BoxIcon::None) = 0;
  virtual void EnableNext(bool enable) = 0;
  virtual void EnableCancel(bool enable) = 0;
  // Lets the window paint and take clicks while a long extraction runs.
  virtual void ProcessPendingMessages() = 0;
  // Ends the wizard with kDialogOk or kDialogCancel (after the running step has returned).
  virtual void EndDialog(int result) = 0;
  // Whether the last page (the progress page) is the one shown.
  virtual bool IsLastPageShown() const = 0;
  // The progress page's event list: where every step is reported.
  virtual CEventList& GetEventList() = 0;
};
