#include "platform/display.h"

#include <cstdlib>

namespace platform {

bool HasDisplay() { return !GetDisplayName().empty(); }

std::string GetDisplayName() {
  const char* display = std::getenv("DISPLAY");
  return display ? display : "";
}

}  // namespace platform
