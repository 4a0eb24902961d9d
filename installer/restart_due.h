#pragma once
// When a restart is left for later (-norestart): whether the run needs one, and the exit code
// that says so. The one place of that decision, beside the outcome's own exit code.
#include "installer/installation_host.h"

// Whether the restart that ends a run still has work to do: a run that succeeded, a failed
// second pass (the restart finishes its cleanup), or any run that left file operations for the
// restart inside the install folder. A failed first pass of a fresh installation needs none.
bool IsRestartDueAfter(RunOutcome outcome);

// The exit code of a run whose outcome gives exitCode: a success with the restart still due is
// kExitRestartDue; a failure stays a failure, due restart or not.
int ExitCodeWithRestartDue(int exitCode, bool restartDue);
