/*
 * Runs ReadNoticeText on the real offline notice page from the source tree, then on a table of
 * small HTML strings. The first test ties the parser to the page's current wording, so an edit to
 * that page's text can fail here; the second pins down single parsing rules.
 */
#include "presetup/notice_text.h"

#include <fstream>
#include <iterator>

#include <gtest/gtest.h>

namespace {

TEST(NoticeText, ThePageCarriedInTheProgramReadsAsItIsShown) {
  std::ifstream in(std::string(GLAVEN_SOURCE_DIR) + "/presetup/pages/offline_notice.html",
                   std::ios::binary);
  // The extra parentheses around the first iterator keep this from being parsed as a function
  // declaration.
  const std::string html((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  NoticeText text;
  ASSERT_TRUE(ReadNoticeText(html, text));
  EXPECT_EQ(text.heading, "Glaven Pre-installation");
  // Stops the test on a wrong count, since the lines below index up to paragraphs[3].
  ASSERT_EQ(text.paragraphs.size(), 4u);
  // rfind with position 0 matches only at the start, so this is a prefix test.
  EXPECT_EQ(text.paragraphs[0].rfind("Glaven is about to turn this computer into a disposable "
                                     "computer. On a computer that is unhealthy",
                                     0),
            0u)
      << text.paragraphs[0];
  EXPECT_NE(text.paragraphs[1].find("hold down the ESC key while Windows XP boots"),
            std::string::npos);
  EXPECT_EQ(text.paragraphs[2], "Thank you for choosing Glaven.");
  EXPECT_EQ(text.paragraphs[3], "The Vorantis Team");
  EXPECT_EQ(text.action, "Continue with the Installation >>");
  EXPECT_EQ(text.actionId, "skip");
}

TEST(NoticeText, MarkupReferencesAndBlanks) {
  struct Case {
    const char* html;
    // The expected return value; on false the other fields are still compared, as with heading "H"
    // and paragraph "C" when no button is found.
    bool read;
    const char* heading;
    const char* paragraph;  // the first, or "" for none
    const char* action;
  };
  // In the first case the newline and two spaces become one blank, and 33 and hex 21 both give
  // "!".
  const Case cases[] = {
      {"<h1 class=\"t\">A &amp; <b>B</b></h1><p>x\n  &lt;y&gt;&#33;&#x21;</p>"
       "<p><a href=\"app:000\" class=\"Buttons\" id=\"go\">Go &gt;&gt;</a></p>",
       true, "A & B", "x <y>!!", "Go >>"},
      // One class among others; a <pre> is no paragraph; an unknown reference stays as written.
      {"<h1>H</h1><pre>no</pre><p>&bogus; &#233;</p><p><a class=\"x Buttons y\" id=\"c\">C</a></p>",
       true, "H", "&bogus; &#233;", "C"},
      // A link of another class is text.
      {"<h1>H</h1><p><a class=\"Buttonsx\" id=\"c\">C</a></p>", false, "H", "C", ""},
      {"<p><a class=\"Buttons\" id=\"c\">C</a></p>", false, "", "", "C"},
      {"<h1>Unclosed", false, "", "", ""},
  };
  for (const Case& c : cases) {
    NoticeText text;
    EXPECT_EQ(ReadNoticeText(c.html, text), c.read) << c.html;
    EXPECT_EQ(text.heading, c.heading) << c.html;
    EXPECT_EQ(text.paragraphs.empty() ? "" : text.paragraphs[0], std::string(c.paragraph)) << c.html;
    EXPECT_EQ(text.action, c.action) << c.html;
  }
}

}  // namespace
