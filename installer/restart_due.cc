#include "installer/restart_due.h"

#include "installer/exit_codes.h"
#include "installer/pending_restart.h"
#include "installer/process_values.h"

bool IsRestartDueAfter(RunOutcome outcome) {
  if (outcome == RunOutcome::Succeeded || outcome == RunOutcome::FailedSecondPass) return true;
  // An update's first pass moves the old files aside for the restart to delete.
  return outcome != RunOutcome::NotRun && IsRestartDueInside(GetInstallFolder());
}

int ExitCodeWithRestartDue(int exitCode, bool restartDue) {
  // 3010 counts as success for the tools that read it: never for a failed run.
  return exitCode == kExitSuccess && restartDue ? kExitRestartDue : exitCode;
}
