#pragma once
// Windows paths over the machine image. C: is the image's drive_c/, Z: is the host's /.
// Each component is matched without regard to letter case when the exact name is missing.
#include <string>

#include "platform/errors.h"

namespace platform {

constexpr size_t MAX_PATH = 260;

// Host path for a path the programs use. Windows-form paths ("X:\..." or "X:/...", "X:" alone)
// go through the drive table: a drive outside it fails with ERROR_PATH_NOT_FOUND, UNC paths and
// "\\?\", "\\.\" forms with ERROR_BAD_PATHNAME. Any other path is a host path that a user typed
// (absolute, or relative to the current folder) and is taken as it is.
// The target need not exist: missing components keep the spelling given.
bool TranslatePath(const std::string& path, std::string& hostPath);

// Windows-form path for a host path: "C:\..." inside drive_c, else "Z:\...".
std::string HostToWindowsPath(const std::string& hostPath);

// GetFullPathName: an absolute Windows-form path ("." and ".." resolved, '/' turned into '\').
bool GetFullPathName(const std::string& path, std::string& fullPath);

// GetLongPathName: the existing path with each component under its long name, as the disk
// spells it; false (ERROR_FILE_NOT_FOUND, ERROR_PATH_NOT_FOUND) when it does not exist. The
// machine image keeps no short names, so there a "~1" component is a name like any other.
bool GetLongPathName(const std::string& path, std::string& longPath);
// GetShortPathName: on the image, where no file has a short name, the full path as spelled.
bool GetShortPathName(const std::string& path, std::string& shortPath);

// The current folder in Windows form (Z:\... or C:\...).
std::string GetCurrentDirectory();
// Makes path (Windows form, or a host path) the current folder; false with the last error.
bool SetCurrentDirectory(const std::string& path);

// The running program's own file in Windows form.
bool GetModuleFileName(std::string& path);
// ... and as a host path.
bool GetModuleHostPath(std::string& hostPath);

// The user's temporary folder (Local Settings\Temp of the image), with a trailing backslash.
bool GetTempPath(std::string& path);
// GetTempFileName with unique = 0: creates an empty, uniquely named file "PPPXXXX.tmp"
// (three-letter prefix) in the folder and returns its path; false with the last error when it cannot.
bool GetTempFileName(const std::string& folder, const std::string& prefix, std::string& path);

}  // namespace platform
