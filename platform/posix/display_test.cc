/*
 * Checks HasDisplay against unset, empty and filled values of DISPLAY, changing the real process
 * environment and putting it back afterwards.
 */
#include "platform/display.h"

#include <cstdlib>
#include <optional>
#include <string>

#include <gtest/gtest.h>

namespace {

TEST(DisplayTest, OnlyASetNonEmptyDisplayCounts) {
  const char* before = std::getenv("DISPLAY");
  // The value is copied because setenv and unsetenv may invalidate the pointer from getenv.
  const std::optional<std::string> saved =
      before ? std::optional<std::string>(before) : std::nullopt;
  const struct {
    const char* value;  // null: not set
    bool expected;
  } cases[] = {{nullptr, false}, {"", false}, {":0", true}, {"localhost:10.0", true}};
  for (const auto& c : cases) {
    if (c.value) {
      setenv("DISPLAY", c.value, 1);
    } else {
      unsetenv("DISPLAY");
    }
    // EXPECT lets the loop go on after a failure, so the restoring code below still runs.
    EXPECT_EQ(platform::HasDisplay(), c.expected) << (c.value ? c.value : "(unset)");
  }
  if (saved) {
    setenv("DISPLAY", saved->c_str(), 1);
  } else {
    unsetenv("DISPLAY");
  }
}

}  // namespace
