#include "installer/exit_codes.h"

#include "installer/installation_host.h"

int ExitCodeFor(RunOutcome outcome) {
  switch (outcome) {
    case RunOutcome::NotRun: return kExitCancelled;
    case RunOutcome::Succeeded: return kExitSuccess;
    case RunOutcome::FailedFirstPass:
    case RunOutcome::FailedSecondPass: return kExitInstallFailed;
  }
  return kExitInstallFailed;
}
