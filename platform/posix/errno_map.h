#pragma once
// errno -> Windows error code, for the stand-ins (internal to platform/posix).
#include "platform/errors.h"

namespace platform::posix {

DWORD Win32FromErrno(int err);
// Sets the last error from errno and returns false, the usual end of a failed call.
bool FailFromErrno();
// Sets the last error and returns false.
bool Fail(DWORD code);

}  // namespace platform::posix
