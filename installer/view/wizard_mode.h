#pragma once
// The interactive installation: the wizard frame, run modally until it closes.

// haveWindows: whether the display could be opened. Returns the exit code of the process.
int RunWizard(bool haveWindows);
