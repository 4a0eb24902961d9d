// System sounds are fire and forget: many plays at once, from several threads, with or without a
// sound card, never crash the process or print anything of ours.
#include "platform/sound.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>
#include <vector>

namespace {

TEST(SoundTest, BurstsOfPlaysFromSeveralThreadsAreHarmless) {
  testing::internal::CaptureStdout();
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([] {
      for (int i = 0; i < 25; ++i) {
        platform::PlaySystemSound("SystemExclamation");
        platform::PlaySystemSound("SystemAsterisk");
        platform::PlaySystemSound("NoSuchSound");
      }
    });
  for (auto& t : threads) t.join();
  // Let the plays that were started reach the sound layer before the process goes on.
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  platform::PlaySystemSound("SystemAsterisk");
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
}

}  // namespace
