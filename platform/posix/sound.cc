// System sounds through libcanberra's event sounds. One context for the whole process, made on
// first use and never destroyed: destroying a context right after a play can crash.
#include "platform/sound.h"

#include <canberra.h>

#include <atomic>
#include <mutex>
#include <thread>

#include "platform/posix/sound_plays.h"

namespace platform {

namespace {

std::atomic<int> g_playsInFlight{0};

}  // namespace

namespace posix {

const char* EventSoundFor(const std::string& systemSound) {
  if (systemSound == "SystemExclamation") return "dialog-warning";
  if (systemSound == "SystemAsterisk") return "dialog-error";
  return nullptr;
}

int PlaysInFlight() { return g_playsInFlight.load(); }

}  // namespace posix

namespace {

using posix::kMaxPlaysInFlight;

ca_context* g_context = nullptr;
std::once_flag g_contextOnce;

void Play(const char* sound) {
  std::call_once(g_contextOnce, [] {
    ca_context* context = nullptr;
    if (ca_context_create(&context) != CA_SUCCESS) return;
    ca_context_change_props(context, CA_PROP_APPLICATION_NAME, "Glaven Setup", nullptr);
    g_context = context;
  });
  if (g_context != nullptr) ca_context_play(g_context, 0, CA_PROP_EVENT_ID, sound, nullptr);
}

}  // namespace

void PlaySystemSound(const std::string& eventName) {
  const char* sound = posix::EventSoundFor(eventName);
  if (sound == nullptr) return;
  // Counted only when taken, so that the count never passes the limit.
  int now = g_playsInFlight.load();
  do {
    if (now >= kMaxPlaysInFlight) return;
  } while (!g_playsInFlight.compare_exchange_weak(now, now + 1));
  // Opening the sound server can take a while; the caller (the interface thread) never waits.
  try {
    std::thread([sound] {
      Play(sound);
      g_playsInFlight.fetch_sub(1);
    }).detach();
  } catch (...) {
    g_playsInFlight.fetch_sub(1);
  }
}

}  // namespace platform
