#pragma once
// Builder mode of GlavenSetup: the package builder dialog, run modally until it closes.

// haveWindows: whether the display could be opened. Returns the exit code of the process.
int RunBuilderDialog(bool haveWindows);
