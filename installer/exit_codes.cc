#include "installer/exit_codes.h"

#include "installer/installation_host.h"

int ExitCodeFor(RunOutcome outcome, bool restartDue) {
  switch (outcome) {
    case RunOutcome::NotRun: return kExitCancelled;
    // 3010 counts as success for the tools that read it: never for a failed run.
    case RunOutcome::Succeeded: return restartDue ? kExitRestartDue : kExitSuccess;
    case RunOutcome::FailedFirstPass:
    case RunOutcome::FailedSecondPass: return kExitInstallFailed;
  }
  return kExitInstallFailed;
}
