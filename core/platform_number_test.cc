/*
 * Runs both functions over tables of input text and expected result, with a trace per row so that
 * a failure names its input.
 */
#include "core/platform_number.h"

#include <gtest/gtest.h>

namespace {

TEST(ReadPlatformNumberTest, ReadsAsTheCRuntimeDoes) {
  // 99999999999 is 23 * 4294967296 + 1215752191, so the remainder is what is left. In "- 1" the
  // blank after the sign ends the number before any digit is read.
  const struct {
    const char* text;
    uint32_t value;
  } cases[] = {
      {"0", 0},
      {"272", 272},
      {" \t7", 7},
      {"+5", 5},
      {"-1", 0xFFFFFFFFu},
      {"4294967295", 0xFFFFFFFFu},
      {"4294967296", 0},
      {"4294967297", 1},
      {"99999999999", 1215752191u},
      {"1x", 1},
      {"12 34", 12},
      {"x", 0},
      {"", 0},
      {"- 1", 0},
      {"--1", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(ReadPlatformNumber(c.text), c.value);
  }
}

TEST(IsValidAddressTest, NeedsFourPartsFrom0To255) {
  const struct {
    const char* text;
    bool valid;
  } cases[] = {
      {"10.0.0.1", true},
      {"0.0.0.0", true},
      {"255.255.255.255", true},
      {"a.b.c.d", true},  // each part reads as 0
      {"1x.2.3.4", true},
      {"4294967296.0.0.1", true},  // wraps to 0
      {"10.0.0", false},
      {"10.0.0.1.5", false},
      {"10.0.0.256", false},
      {"10.0.0.-1", false},
      {"10..0.1", false},
      {".1.2.3", false},
      {"", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(IsValidAddress(c.text), c.valid);
  }
}

}  // namespace
