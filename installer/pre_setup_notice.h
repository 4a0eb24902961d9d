#pragma once
// The hand-off to GlavenPreSetup, the pre-setup notice that the program carries as a resource.
#include "core/resource_ids.h"

constexpr char kCancelInstallEventName[] = "GLAVEN_CANCEL_INSTALL_EVENT";
constexpr char kPreSetupResourceType[] = "AVPAGE";
constexpr int kPreSetupResourceNumber = IDR_PRESETUP_PROGRAM;

// Writes GlavenPreSetup to the temporary folder, runs it and waits for it to end. True when the
// user cancelled there: the caller then ends the process with kExitCancelled without showing
// anything. When the program cannot be written out or started the setup goes on (false). The
// wizard frame calls it while it initialises.
bool RunPreSetupNotice();
