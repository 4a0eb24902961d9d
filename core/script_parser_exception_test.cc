/*
 * Checks that a script parser error cuts its text to 127 UTF-16 units, leaving shorter messages as
 * they are and keeping characters whole.
 */
#include "core/script_parser_exception.h"

#include <gtest/gtest.h>

#include "platform/text.h"

namespace {

std::string Repeat(const std::string& piece, size_t times) {
  std::string text;
  for (size_t i = 0; i < times; ++i) text += piece;
  return text;
}

TEST(ScriptParserExceptionTest, KeepsAtMost127Utf16Units) {
  const std::string e = "\xC3\xA9";          // U+00E9, one unit
  const std::string face = "\xF0\x9F\x98\x80";  // U+1F600, two units
  const struct {
    std::string message;
    std::string kept;
  } cases[] = {
      {"Invalid binary value\n", "Invalid binary value\n"},
      {Repeat("a", 127), Repeat("a", 127)},
      {Repeat("a", 128), Repeat("a", 127)},
      {Repeat("a", 1000), Repeat("a", 127)},
      {Repeat(e, 130), Repeat(e, 127)},
      // A character of two units that would straddle the limit is left out whole.
      {Repeat("a", 126) + face + "b", Repeat("a", 126)},
      {Repeat("a", 125) + face + "b", Repeat("a", 125) + face},
  };
  for (const auto& c : cases) {
    // The message sizes differ from case to case (21, 127, 128, 1000, 260, 131 and 130 bytes), so
    // the size names the failing one.
    SCOPED_TRACE(c.message.size());
    CScriptParserException error(c.message);
    EXPECT_EQ(error.GetText(), c.kept);
    // Units are counted, not bytes: 127 copies of U+00E9 take 254 bytes in UTF-8.
    EXPECT_LE(platform::Utf16Length(error.GetText()), 127u);
  }
}

}  // namespace
