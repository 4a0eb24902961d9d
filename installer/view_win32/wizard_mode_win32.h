#pragma once
// The interactive installation on Windows: the wizard dialog, run modally until it closes.

// Returns the exit code of the process.
int RunWin32Wizard();
