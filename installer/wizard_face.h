#pragma once
// What the wizard's flow needs of the window that shows it. A face only draws and forwards the
// user's clicks and keys to CWizardFlow; it decides nothing. The wx dialog and the Win32 dialog
// implement it, and the unit tests implement it with a recorder, so it names no toolkit type.
#include <string>

#include "installer/installation_host.h"

enum class WizardButton { Back, Next, Cancel };

class IWizardFace {
 public:
  virtual ~IWizardFace() = default;

  // Shows page `index` of the flow's list and hides every other one.
  virtual void ShowPage(int index) = 0;
  // Enables or disables page `index` with every control on it (a ticked skip box).
  virtual void EnablePage(int index, bool enable) = 0;
  virtual void EnableButton(WizardButton button, bool enable) = 0;
  virtual void SetButtonCaption(WizardButton button, const std::string& caption) = 0;
  // The "Skip this step" box: shown with the given check, or hidden.
  virtual void ShowSkipBox(bool show, bool checked) = 0;
  // The header strip's title and subtitle, each repainted at once; nothing once the strip is gone.
  virtual void SetHeaderTexts(const std::string& title, const std::string& subtitle) = 0;
  // The text of control `controlId` on page `page`.
  virtual void SetPageText(int page, int controlId, const std::string& text) = 0;
  // A message box over the wizard with the setup's caption; the user's answer (Ok for an Ok box).
  virtual platform::BoxAnswer Ask(const Prompt& prompt) = 0;
  // Ends the modal dialog with kDialogOk or kDialogCancel. The flow calls it at most once; the
  // dialog may close only after the handler that called it has returned (a run may be going on).
  virtual void EndDialog(int result) = 0;

  // While the run blocks the interface thread.
  // The progress page has just been shown: let it paint before the run starts.
  virtual void OnRunStarting() = 0;
  // Once per record: paint and take clicks (Cancel).
  virtual void ProcessPendingMessages() = 0;
  // Before a step that may block for long: show every row added so far.
  virtual void OnStepStarting() = 0;
};
