/*
 * Answers system message lookups from the common XP texts alone.
 */
#include "platform/common/xp_messages.h"
#include "platform/errors.h"

namespace platform {

std::string FormatSystemMessage(HRESULT code) { return common::XpSystemMessage(code); }

}  // namespace platform
