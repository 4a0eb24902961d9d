/*
 * Plays a system sound by its event name, converted to UTF-16.
 */
#include "platform/sound.h"

#include "platform/win32/wide.h"
#include "platform/win32/win32_api.h"

namespace platform {

void PlaySystemSound(const std::string& eventName) { win32api::PlaySoundAlias(win32::Wide(eventName)); }

}  // namespace platform
