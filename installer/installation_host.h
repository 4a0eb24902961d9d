#pragma once
// What the installation engine needs of the window that drives it. The wizard implements it
// over its buttons, its progress page and message boxes; a silent run implements it without
// any window; a test answers the prompts by id.
//
// Threads: every call below is made on the interface thread, from inside
// CInstallationEngine::RunInstallation or CInstallationEngine::OnFinish (the engine's writer
// threads never call the host).
#include <cstddef>
#include <string>

#include "platform/message_box.h"

// Results of ending the dialog, as the platform's dialogs give them.
constexpr int kDialogOk = 1;
constexpr int kDialogCancel = 2;

// Which message box the engine shows: stable, whatever its text says.
enum class PromptId {
  ExitQuestion,         // Yes/No: "Exit %s Setup?" (the wizard's Cancel)
  DriverInstallFailed,  // "Driver installation failed!"
  UnexpectedError,      // "Unexpected error occured"
  SetupFailed,          // "Setup failed. Please wait while uninstall completes!!!"
  UninstallDone,        // "Uninstall completed!!!" or "... with errors!!!"
  RestartQuestion,      // Yes/No: restart now?
  UpdateRestartNotice,  // the update restarts the computer
  RebootFailed,         // "System reboot failed. ..."
};

struct Prompt {
  PromptId id;
  std::string text;
  platform::BoxButtons buttons = platform::BoxButtons::Ok;
  platform::BoxIcon icon = platform::BoxIcon::None;
};

class IInstallationHost {
 public:
  virtual ~IInstallationHost() = default;

  // A message box with the setup's caption. Returns the user's answer (Ok for an Ok box).
  virtual platform::BoxAnswer Ask(const Prompt& prompt) = 0;
  virtual void EnableNext(bool enable) = 0;
  virtual void EnableCancel(bool enable) = 0;
  // Before record `index` (0-based) of the `count` records this pass hands out; both passes
  // count from 0 again.
  virtual void OnRecordProgress(size_t index, size_t count) = 0;
  // Lets the window paint and take clicks while a long extraction runs.
  virtual void ProcessPendingMessages() = 0;
  // Before a step of a pass, which may block the thread for long (a program it runs and waits
  // for): everything added to the list so far must show now, not at the next pump.
  virtual void OnStepStarting() = 0;
  // While the run waits for a program it started (the filter installer, the cleanup program):
  // the window paints, and takes no input. Called often; must not block.
  virtual void WhileWaiting() {}
  // Ends the wizard with kDialogOk or kDialogCancel (after the running step has returned).
  virtual void EndDialog(int result) = 0;
  // Right before the run's last line: whatever is reported from here on (the clean-up after a
  // failure) tells how the run ended, not why it failed.
  virtual void OnFinalLine() {}
};

// How the run ended, for the view to read once RunInstallation has returned.
enum class RunOutcome { NotRun, Succeeded, FailedFirstPass, FailedSecondPass };

// The installation as the wizard drives it: the run once, then the end of the wizard.
class IInstallationRun {
 public:
  virtual ~IInstallationRun() = default;
  virtual void RunInstallation() = 0;
  // The restart question and EndDialog; the wizard calls it only with the last page shown.
  virtual void OnFinish() = 0;
  virtual RunOutcome GetOutcome() const = 0;
};

// What OnFinish will do: close only, ask whether to restart, tell that the computer restarts
// (an update), or restart without asking (a silent run, whatever its outcome).
enum class FinishAction { None, AskRestart, NotifyRestart, ForceRestart };
