// System sounds are fire and forget: many plays at once, from several threads, with or without a
// sound card, never crash the process, pile up, or print anything of ours.
#include "platform/sound.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "platform/posix/sound_plays.h"

namespace {

using platform::posix::PlaysInFlight;

// Waits (generously) until no play is left running.
bool AllPlaysOver() {
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (PlaysInFlight() != 0) {
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return true;
}

TEST(SoundTest, SystemSoundsPlayTheDesktopsWarningAndErrorSounds) {
  const struct {
    const char* systemSound;
    const char* eventSound;
  } cases[] = {
      {"SystemExclamation", "dialog-warning"},
      {"SystemAsterisk", "dialog-error"},
      {"systemasterisk", nullptr},
      {"NoSuchSound", nullptr},
      {"", nullptr},
  };
  for (const auto& c : cases) {
    const char* sound = platform::posix::EventSoundFor(c.systemSound);
    EXPECT_STREQ(sound, c.eventSound) << c.systemSound;
  }
}

TEST(SoundTest, BurstsOfPlaysFromSeveralThreadsAreHarmless) {
  testing::internal::CaptureStdout();
  std::atomic<int> most{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([&] {
      for (int i = 0; i < 25; ++i) {
        platform::PlaySystemSound("SystemExclamation");
        platform::PlaySystemSound("SystemAsterisk");
        platform::PlaySystemSound("NoSuchSound");
        int now = PlaysInFlight(), seen = most.load();
        while (now > seen && !most.compare_exchange_weak(seen, now)) {
        }
      }
    });
  for (auto& t : threads) t.join();
  // Every play ends, so that later ones are not dropped for good.
  const bool over = AllPlaysOver();
  platform::PlaySystemSound("SystemAsterisk");
  const bool laterOver = AllPlaysOver();
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
  EXPECT_LE(most.load(), platform::posix::kMaxPlaysInFlight);
  EXPECT_TRUE(over) << PlaysInFlight() << " plays never ended";
  EXPECT_TRUE(laterOver);
}

}  // namespace
