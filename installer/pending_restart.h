#pragma once
// Whether the restart of an earlier installation is still due: while it is, the files of that
// installation wait under their "_old" names for deletion, and an update would leave out every
// record whose "_old" name is taken.
#include <string>
#include <vector>

constexpr char kSessionManagerKey[] = "SYSTEM\\CurrentControlSet\\Control\\Session Manager";
constexpr char kPendingOperationsValue[] = "PendingFileRenameOperations";

// One path of the pending file operations, as Windows records it ("\??\C:\...", a target
// perhaps with "!" before it), as a full path: the "!" and the object-manager or device prefix
// ("\??\", "\GLOBAL??\", "\DosDevices\", "\\?\", "\\.\") taken off, "." and ".." resolved,
// doubled separators made one. Empty when it names no path on a drive.
std::string PendingPathAsFullPath(const std::string& recordedPath);

// A full path with each of its existing components under its long name (short names expanded
// by the system); the components below the deepest existing one stay as given.
std::string WithLongNames(const std::string& fullPath);

// Whether that path, with long names, lies inside folder or is folder itself (letter case
// ignored): a sibling whose name only begins with the folder's, or a path that leaves the folder
// through "..", is outside.
bool IsPendingPathInside(const std::string& recordedPath, const std::string& folder);

// Every path (sources and targets, the empty targets of deletions left out) of the pending
// file operations that the next restart carries out; none when there are none or the value
// cannot be read.
std::vector<std::string> ReadPendingOperationPaths();

// Whether any of those paths lies inside folder. False for an empty folder.
bool IsRestartDueInside(const std::string& folder);
