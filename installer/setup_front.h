#pragma once
// The face that GlavenSetup shows the user. The build links one of three: the Win32 windows
// (installer/view_win32/front_win32.cc), the Linux front that loads the window module it carries
// when a run needs windows (installer/face_front.cc), or the console only
// (installer/console_front.cc).

// Runs the whole program over its command line and returns the exit code of the process.
int RunGlavenSetup(int argc, char** argv);
