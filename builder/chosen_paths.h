#pragma once
// The desktop's choosers speak host paths; the jobs take Windows-form paths of the machine
// image (C:\... inside its drive_c, Z:\... for any other host path).
#include <string>

// The Windows form of a path that a chooser gave.
std::string WindowsFormOfChosenPath(const std::string& hostPath);

// The host path at which a chooser opens for a Windows-form path; empty when the path is
// outside the drive table (the chooser then opens where it likes).
std::string HostFormForChooser(const std::string& windowsPath);
