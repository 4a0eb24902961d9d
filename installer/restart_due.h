#pragma once
// When a restart is left for later (-norestart): whether the run needs one. ExitCodeFor
// (installer/exit_codes.h) turns that into the exit code.
#include "installer/installation_host.h"

// Whether the restart that ends a run still has work to do: a run that succeeded, a failed
// second pass (the restart finishes its cleanup), or any run that left file operations for the
// restart inside the install folder. A failed first pass of a fresh installation needs none.
bool IsRestartDueAfter(RunOutcome outcome);
