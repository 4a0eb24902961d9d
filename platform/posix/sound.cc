// System sounds through libcanberra's event sounds. One context for the whole process, made on
// first use and never destroyed: destroying a context right after a play can crash.
#include "platform/sound.h"

#include <canberra.h>

#include <atomic>
#include <mutex>
#include <thread>

namespace platform {

namespace {

ca_context* g_context = nullptr;
std::once_flag g_contextOnce;
std::atomic<int> g_playsInFlight{0};

// Plays waiting on a slow sound server beyond this are dropped rather than piling up threads.
constexpr int kMaxPlaysInFlight = 4;

const char* SoundFor(const std::string& eventName) {
  if (eventName == "SystemExclamation") return "dialog-warning";
  if (eventName == "SystemAsterisk") return "dialog-error";
  return nullptr;
}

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
  const char* sound = SoundFor(eventName);
  if (sound == nullptr) return;
  if (g_playsInFlight.fetch_add(1) >= kMaxPlaysInFlight) {
    g_playsInFlight.fetch_sub(1);
    return;
  }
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
