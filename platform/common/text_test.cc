// The one UTF-8 decoder: what each byte sequence reads as, and the one-line form of a text.
#include <string>

#include <gtest/gtest.h>

#include "platform/text.h"

namespace {

TEST(Utf8Decoder, ReadsIllFormedSequencesAsReplacementCharacters) {
  struct Case {
    const char* name;
    std::string bytes;
    std::u16string text;
  };
  const Case cases[] = {
      {"ascii", "a\nb", u"a\nb"},
      {"two bytes", "\xc3\xa4", u"\u00e4"},
      {"smallest two bytes", "\xc2\x80", u"\u0080"},
      {"three bytes", "\xe2\x82\xac", u"\u20ac"},
      {"smallest three bytes", "\xe0\xa0\x80", u"\u0800"},
      {"four bytes", "\xf0\x9f\x98\x80", u"\U0001F600"},
      {"largest", "\xf4\x8f\xbf\xbf", u"\U0010FFFF"},
      {"just below the surrogates", "\xed\x9f\xbf", u"\ud7ff"},
      {"just above the surrogates", "\xee\x80\x80", u"\ue000"},
      // Overlong forms of LF, CR and '/': never the character itself.
      {"overlong LF, two bytes", "x\xc0\x8ay", u"x\ufffd\ufffdy"},
      {"overlong C1", "\xc1\xbf", u"\ufffd\ufffd"},
      {"overlong CR, three bytes", "\xe0\x80\x8d", u"\ufffd\ufffd\ufffd"},
      {"overlong four bytes", "\xf0\x80\x80\x8a", u"\ufffd\ufffd\ufffd\ufffd"},
      {"overlong largest three bytes", "\xf0\x8f\xbf\xbf", u"\ufffd\ufffd\ufffd\ufffd"},
      {"surrogate", "\xed\xa0\x80", u"\ufffd\ufffd\ufffd"},
      {"past U+10FFFF", "\xf4\x90\x80\x80", u"\ufffd\ufffd\ufffd\ufffd"},
      {"lead byte past F4", "\xf5\x80\x80\x80", u"\ufffd\ufffd\ufffd\ufffd"},
      {"FF", "\xff", u"\ufffd"},
      {"stray continuation", "a\x80" "b", u"a\ufffdb"},
      // A cut-off sequence is one replacement, and the next character survives.
      {"cut off before ascii", "\xe2\x82x", u"\ufffdx"},
      {"cut off at the end", "a\xf0\x9f\x98", u"a\ufffd"},
      {"cut off before a lead byte", "\xc3\xc3\xa4", u"\ufffd\u00e4"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(platform::Utf8ToUtf16(c.bytes), c.text);
    EXPECT_EQ(platform::IsValidUtf8(c.bytes), c.text.find(u'\ufffd') == std::u16string::npos);
    // Every other conversion reads the same way.
    EXPECT_EQ(platform::Utf16Length(c.bytes), c.text.size());
    EXPECT_EQ(platform::Utf8ToUtf16(platform::Utf16ToUtf8(c.text)), c.text);
  }
  EXPECT_EQ(platform::Utf8ToLatin1("\xc0\x8a\xc3\xa4"), "??\xe4");
}

TEST(Utf8Decoder, OneLineShowsEveryControlAsAQuestionMark) {
  struct Case {
    std::string text;
    std::string line;
  };
  const Case cases[] = {
      {"plain text 100%", "plain text 100%"},
      {"a\r\nb\tc\x1b[2Jd\x7f", "a??b?c?[2Jd?"},
      {std::string("nul\0x", 5), "nul?x"},
      // C1 controls (NEL, CSI) as UTF-8, and as the raw bytes of an 8-bit text.
      {"a\xc2\x85" "b\xc2\x9b" "c", "a?b?c"},
      {"a\x85" "b\x9b", "a\xef\xbf\xbd" "b\xef\xbf\xbd"},
      // Overlong line breaks stay ill-formed and cannot break the line either.
      {"x\xc0\x8a*** y", "x\xef\xbf\xbd\xef\xbf\xbd*** y"},
      {"\xe0\x80\x8d", "\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd"},
      {"\xc2\xa0\xc3\xa4\xe2\x80\xa8", "\xc2\xa0\xc3\xa4\xe2\x80\xa8"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const std::string line = platform::MakeOneLine(c.text);
    EXPECT_EQ(line, c.line);
    EXPECT_TRUE(platform::IsValidUtf8(line));
  }
}

}  // namespace
