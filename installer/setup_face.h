#pragma once
// The window face of the Linux GlavenSetup: a shared object the program carries as resource
// FACE 1 and loads only when a run needs windows (installer/view/module). These are its entry
// points, looked up by name; the program and the module are built together, so the signatures
// always agree.

constexpr char kFaceResourceType[] = "FACE";
constexpr int kFaceResourceNumber = 1;

extern "C" {
// The whole run with windows: the display opened first, then the start-up. Returns the exit code.
using FaceRunSetup = int (*)(int* argc, char** argv);
// The modes of a run that started without windows (silent, usage, or no display).
using FaceRunWizard = int (*)();
using FaceRunBuilder = int (*)(int* argc, char** argv);
}

constexpr char kFaceRunSetupEntry[] = "GlavenFaceRunSetup";
constexpr char kFaceRunWizardEntry[] = "GlavenFaceRunWizard";
constexpr char kFaceRunBuilderEntry[] = "GlavenFaceRunBuilder";
