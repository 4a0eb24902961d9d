#pragma once
// Builder mode of GlavenSetup on Windows: the package builder dialog, run modally until it
// closes, whatever the command line says. Returns the exit code of the process.
int RunWin32Builder();
