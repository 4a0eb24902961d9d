#pragma once
// Windows file rules over POSIX modes (internal to platform/posix), shared by the file stand-ins.
#include <string>

#include <sys/types.h>

#include "platform/errors.h"

namespace platform::posix {

// The read-only attribute is the owner's write bit.
bool IsReadOnlyMode(mode_t mode);
// True for an existing non-folder whose owner write bit is clear (such a file refuses deletion
// and overwriting as on Windows, even for root).
bool IsReadOnlyFile(const std::string& hostPath);

// Names Windows would run (.exe, .com, .bat, any letter case) are created executable.
bool RunsAsProgram(const std::string& name);
// Mode for a new file of that name: 0755 for programs, else 0644 (before the umask).
mode_t NewFileMode(const std::string& name);

// The code Windows gives for a missing file: ERROR_FILE_NOT_FOUND when its folder exists,
// else ERROR_PATH_NOT_FOUND.
DWORD MissingFileError(const std::string& hostPath);
// Last error from errno, with ENOENT told apart as above; returns false.
bool FailFromErrnoFor(const std::string& hostPath);

// Windows' sharing rule for deletion, for the files held open for a whole run (the setup log):
// a descriptor marked here (a shared flock) keeps its file from being deleted through the
// image's services by any process, as a handle without delete sharing does on Windows.
void HoldWithoutDeleteSharing(int fd);
bool IsHeldWithoutDeleteSharing(const std::string& hostPath);

}  // namespace platform::posix
