/*
 * Reports whether the DISPLAY environment variable names a display, without trying to connect to
 * it.
 */
#include "platform/display.h"

#include <cstdlib>

namespace platform {

bool HasDisplay() {
  const char* display = std::getenv("DISPLAY");
  return display != nullptr && *display != '\0';
}

}  // namespace platform
