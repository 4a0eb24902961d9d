/*
 * Pins down the tokenizer's treatment of adjacent and trailing delimiters through a table of
 * cases, then its exception and the trimming.
 */
#include "core/split_tokens.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "core/script_parser_exception.h"

namespace {

using ::testing::ElementsAreArray;

// The count is kept apart from the tokens because neither follows from the other: "a|b||" has 2
// recorded delimiters but 3 segments, "a||b|" has 2 of each.
struct SplitCase {
  const char* text;
  const char* delimiter;
  int count;
  std::vector<std::string> tokens;
};

TEST(SplitTokensTest, CountsDelimitersAndKeepsNonEmptySegments) {
  const SplitCase cases[] = {
      {"MKDIR|C:\\x|", "|", 2, {"MKDIR", "C:\\x"}},
      {"no delimiter", "|", 0, {}},
      {"", "|", 0, {}},
      {"a|b", "|", 1, {"a", "b"}},
      {"a| |b|", "|", 3, {"a", " ", "b"}},
      // A delimiter right after another is not recorded; it heads the next segment.
      {"a||b|", "|", 2, {"a", "|b"}},
      {"a|||b|", "|", 3, {"a", "|", "b"}},
      {"a|b||", "|", 2, {"a", "b", "|"}},
      {"10.0.0.1.", ".", 4, {"10", "0", "0", "1"}},
      {"a<>b<>", "<>", 2, {"a", "b"}},
      {"a<><>b", "<>", 1, {"a", "<>b"}},
      {"x|\xC3\xA9|y|", "|", 3, {"x", "\xC3\xA9", "y"}},
  };
  for (const SplitCase& c : cases) {
    SCOPED_TRACE(c.text);
    // Fresh for each case, since SplitTokens appends and does not clear.
    std::vector<std::string> tokens;
    EXPECT_EQ(SplitTokens(c.text, c.delimiter, tokens), c.count);
    EXPECT_THAT(tokens, ElementsAreArray(c.tokens));
  }
}

TEST(SplitTokensTest, TextStartingWithTheDelimiterIsAnInvalidArgument) {
  for (const char* text : {"|", "|a|", "||"}) {
    SCOPED_TRACE(text);
    std::vector<std::string> tokens;
    // Naming the standard type requires CScriptFormatError to derive from it, so callers may catch
    // either.
    EXPECT_THROW(SplitTokens(text, "|", tokens), std::invalid_argument);
    EXPECT_TRUE(tokens.empty());
  }
}

TEST(TrimWhiteSpaceTest, RemovesTheCLocaleWhiteSpaceAtBothEnds) {
  // The space between "ab" and "c" must survive.
  EXPECT_EQ(TrimWhiteSpace(" \t\v\f\r\nab c \r\n"), "ab c");
  EXPECT_EQ(TrimWhiteSpace(" \t "), "");
  EXPECT_EQ(TrimWhiteSpace(""), "");
  // U+00A0 is not white space in the C locale.
  EXPECT_EQ(TrimWhiteSpace("\xC2\xA0x\xC2\xA0"), "\xC2\xA0x\xC2\xA0");
}

}  // namespace
