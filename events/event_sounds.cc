/*
 * Looks up a sound name by message kind and hands it to the player, by default the platform's.
 */
#include "events/event_sounds.h"

#include "platform/sound.h"

CEventSounds::CEventSounds(std::function<void(const std::string&)> player)
    : m_player(player ? std::move(player) : platform::PlaySystemSound) {}

const char* CEventSounds::SoundOfKind(EventKind kind) {
  switch (kind) {
    case EVENT_WARNING: return "SystemExclamation";
    case EVENT_ERROR: return "SystemAsterisk";
    default: return nullptr;
  }
}

void CEventSounds::OnMessage(EventKind kind, const std::string&) {
  // Null must stop here, as no std::string can be built from it.
  if (const char* sound = SoundOfKind(kind)) m_player(sound);
}
