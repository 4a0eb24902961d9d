#include "installer/restart_due.h"

#include "installer/pending_restart.h"
#include "installer/process_values.h"

bool IsRestartDueAfter(RunOutcome outcome) {
  if (outcome == RunOutcome::Succeeded || outcome == RunOutcome::FailedSecondPass) return true;
  // An update's first pass moves the old files aside for the restart to delete.
  return outcome != RunOutcome::NotRun && IsRestartDueInside(GetInstallFolder());
}
