#pragma once
// What the wizard's flow needs of the window that shows it. A face only draws and forwards the
// user's clicks and keys to CWizardFlow; it decides nothing. The wx dialog and the Win32 dialog
// implement it, and the unit tests implement it with a recorder, so it names no toolkit type.
#include <string>

#include "installer/installation_host.h"

enum class WizardButton { Back, Next, Cancel };

// Where the keyboard is, as the flow tells it apart: a frame button, the skip box, a control of
// the page shown (Page), or anywhere else (Elsewhere, also no focus at all).
enum class WizardControl { Back, Next, Cancel, SkipBox, Page, Elsewhere };
enum class WizardKey { Enter, Escape };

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
  // The check of option button or check box `controlId` on page `page`.
  virtual void SetPageCheck(int page, int controlId, bool checked) = 0;
  // Where the keyboard is now, and giving it to a control (Page: the first control of the page
  // shown that takes the keyboard).
  virtual WizardControl FocusedControl() const = 0;
  virtual void FocusControl(WizardControl control) = 0;
  // A message box over the wizard with the setup's caption; the user's answer (Ok for an Ok box).
  virtual platform::BoxAnswer Ask(const Prompt& prompt) = 0;
  // Ends the modal dialog with kDialogOk or kDialogCancel. The flow calls it at most once; the
  // dialog may close only after the handler that called it has returned (a run may be going on).
  virtual void EndDialog(int result) = 0;

  // While the run blocks the interface thread. Input that reaches the wizard's windows from
  // OnRunStarting until OnRunEnded has returned (keys and clicks typed ahead while the run is
  // busy) is dropped: it must never press a button or answer a question.
  // The progress page has just been shown: let it paint before the run starts.
  virtual void OnRunStarting() = 0;
  // Once per record: paint, and drop input.
  virtual void ProcessPendingMessages() = 0;
  // Before a step that may block for long: show every row added so far.
  virtual void OnStepStarting() = 0;
  // Often, while the run waits for a program it started: paint, and drop input. Must not block.
  virtual void WhileWaiting() = 0;
  // The run has returned: drop what input is still queued from the busy time, and show the
  // window as it is now, before any new input is taken.
  virtual void OnRunEnded() = 0;
};
