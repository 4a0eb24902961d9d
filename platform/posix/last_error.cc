/*
 * Holds the last error code of each thread and translates errno values into Windows codes. Fail
 * and FailFromErrno store a code and return false, so a failing function can return their result
 * directly.
 */
#include <cerrno>

#include "platform/errors.h"
#include "platform/posix/errno_map.h"

namespace platform {

namespace {
thread_local DWORD g_lastError = ERROR_SUCCESS;
}

DWORD GetLastError() { return g_lastError; }
void SetLastError(DWORD code) { g_lastError = code; }

namespace posix {

// Several errno values share a code, so the mapping cannot be reversed; unlisted ones become
// ERROR_INVALID_FUNCTION.
DWORD Win32FromErrno(int err) {
  switch (err) {
    case 0: return ERROR_SUCCESS;
    case ENOENT: return ERROR_FILE_NOT_FOUND;
    case ENOTDIR: return ERROR_PATH_NOT_FOUND;
    case EACCES:
    case EPERM:
    case EROFS: return ERROR_ACCESS_DENIED;
    case EEXIST: return ERROR_ALREADY_EXISTS;
    case ENOTEMPTY: return ERROR_DIR_NOT_EMPTY;
    case EISDIR: return ERROR_ACCESS_DENIED;
    case ENAMETOOLONG: return ERROR_FILENAME_EXCED_RANGE;
    case ENOSPC: return ERROR_DISK_FULL;
    case EBADF: return ERROR_INVALID_HANDLE;
    case EINVAL: return ERROR_INVALID_PARAMETER;
    case ENOMEM: return ERROR_NOT_ENOUGH_MEMORY;
    case EBUSY:
    case ETXTBSY: return ERROR_SHARING_VIOLATION;
    case EFBIG: return ERROR_FILE_TOO_LARGE;
    case ENOEXEC: return ERROR_BAD_EXE_FORMAT;
    case EIO: return ERROR_READ_FAULT;
    default: return ERROR_INVALID_FUNCTION;
  }
}

// Call it right after the failing system call, before another one can change errno.
bool FailFromErrno() {
  SetLastError(Win32FromErrno(errno));
  return false;
}

bool Fail(DWORD code) {
  SetLastError(code);
  return false;
}

}  // namespace posix
}  // namespace platform
