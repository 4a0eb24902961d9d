#pragma once
// The sounds of a list's rows: warnings and errors play a system sound, information is silent.
#include <functional>
#include <string>

#include "events/event_list.h"

class CEventSounds : public IEventSink {
 public:
  // player: where a sound goes; the platform's system sounds unless a test says otherwise.
  explicit CEventSounds(std::function<void(const std::string&)> player = {});

  void OnMessage(EventKind kind, const std::string& message) override;

  // "SystemExclamation" for a warning, "SystemAsterisk" for an error, null for information.
  static const char* SoundOfKind(EventKind kind);

 private:
  std::function<void(const std::string&)> m_player;
};
