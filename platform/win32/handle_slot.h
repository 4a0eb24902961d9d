#pragma once
// The platform classes keep their Windows handle in the int member that the POSIX build uses for
// a descriptor or process id; these convert between the two. Failures are reported by result.
#include <cstdint>

#include "platform/errors.h"
#include "platform/win32/win32_api.h"

namespace platform::win32 {

inline win32api::Handle H(int slot) {
  return reinterpret_cast<win32api::Handle>(static_cast<intptr_t>(slot));
}
inline int Slot(win32api::Handle h) { return static_cast<int>(reinterpret_cast<intptr_t>(h)); }

// Sets the last error and gives false, for one-line failure returns.
inline bool Fail(DWORD code) {
  SetLastError(code);
  return false;
}

}  // namespace platform::win32
