#pragma once
// GlavenSetup is a program without a console of its own. Started from a console, its standard
// error lines (a silent run's report, a refusal without a display) must still reach it.

// Keeps handles the parent gave (a redirection, or Wine's own from a Linux shell); without any,
// attaches to the parent's console, if it has one, and writes there.
void AttachToParentConsole();
