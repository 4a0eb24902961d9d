#pragma once
// The face that GlavenSetup shows the user. The build links one of two: with windows
// (installer/view/window_front.cc) or without (installer/console_front.cc).

// Runs the whole program over its command line and returns the exit code of the process.
int RunGlavenSetup(int argc, char** argv);
