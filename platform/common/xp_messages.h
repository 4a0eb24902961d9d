#pragma once
// Windows XP's English system message texts (internal to the platform implementations): what
// FormatMessage gives on a machine image and under a Win32 test root.
#include <string>

#include "platform/errors.h"

namespace platform::common {

// The text without its line break; empty for a code XP has no text for here.
std::string XpSystemMessage(HRESULT code);

}  // namespace platform::common
