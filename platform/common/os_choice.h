#pragma once
// Values of the "os" setting (of a machine image, of a Win32 test root) and the version
// information each one stands for (internal to the platform implementations).
#include <string>

#include "platform/machine.h"

namespace platform::common {

struct OsChoice {
  bool available = false;  // false for "unavailable": GetVersionEx fails
  OsVersionInfo info;
  std::string productName;   // "Windows XP"
  std::string platformName;  // "Windows NT"
};

// "5.0", "5.1", "5.2", "6.1" (any MAJOR.MINOR of the NT family), "win9x", "win31",
// "unavailable". False for anything else.
bool ParseOsSetting(const std::string& value, OsChoice& choice);

constexpr const char* kOsValuesHelp =
    "5.0, 5.1, 5.2, 6.1 (or another MAJOR.MINOR), win9x, win31, unavailable";

}  // namespace platform::common
