/*
 * Checks the byte conversion alone, with no resource involved.
 */
#include "installer/license_text.h"

#include <gtest/gtest.h>

namespace {

// For example, 0xE9 lies above 0x7F and so becomes two UTF-8 bytes, C3 A9.
TEST(AgreementText, ReadsEachByteAsItsLatin1CharacterUpToTheFirstZero) {
  struct Case {
    std::vector<uint8_t> bytes;
    std::string text;
  } cases[] = {
      {{'A', 'b', '\n', 'c'}, "Ab\nc"},
      {{'c', 0xE9, 0xA9, 0xFF}, "c\xC3\xA9\xC2\xA9\xC3\xBF"},
      {{'o', 'n', 0, 'o', 'f', 'f'}, "on"},
      {{0, 'x'}, ""},
      {{}, ""},
  };
  for (const Case& c : cases) EXPECT_EQ(AgreementTextFromBytes(c.bytes), c.text);
}

}  // namespace
