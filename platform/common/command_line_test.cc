// Splitting Windows command lines as CommandLineToArgvW does, and quoting for it.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/process.h"

namespace {

using Args = std::vector<std::string>;

TEST(CommandLine, SplitsByTheWindowsRules) {
  struct Case {
    const char* line;
    Args args;
  };
  const Case cases[] = {
      {"", {}},
      {"prog", {"prog"}},
      {"prog  a\tb ", {"prog", "a", "b"}},
      {"\"C:\\Program Files\\x.exe\" /silent", {"C:\\Program Files\\x.exe", "/silent"}},
      // The program name takes backslashes and quotes as they stand.
      {"C:\\dir\\\"x y\" a", {"C:\\dir\\\"x", "y a"}},
      {"\"C:\\dir\\\\\" a", {"C:\\dir\\\\", "a"}},
      // Arguments: 2n backslashes + quote -> n backslashes and a quote that opens or closes.
      {"p a\\\\\"b c\"", {"p", "a\\b c"}},
      // 2n+1 backslashes + quote -> n backslashes and a literal quote.
      {"p a\\\\\\\"b", {"p", "a\\\"b"}},
      {"p a\\\"b c", {"p", "a\"b", "c"}},
      // Backslashes not before a quote stay as they are.
      {"p C:\\a\\\\b\\ x", {"p", "C:\\a\\\\b\\", "x"}},
      {"p \"a b\" \"\"", {"p", "a b", ""}},
      {"p \"\"\"\"", {"p", "\""}},
      // "" inside quotes gives a quote and ends the quoted part.
      {"p \"a\"\"b c\"", {"p", "a\"b", "c"}},
      {"p \"a b", {"p", "a b"}},
      {"p a\"b c\"d e", {"p", "ab cd", "e"}},
      {" lead", {"", "lead"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    EXPECT_EQ(platform::SplitCommandLine(c.line), c.args);
  }
}

TEST(CommandLine, QuotedArgumentsSplitBackUnchanged) {
  const std::vector<std::string> arguments = {
      "plain", "", "two words", "tab\there", "say \"hi\"", "C:\\Program Files\\",
      "\\\\server\\share", "end\\\\", "a\\\"b", "\"",
  };
  std::string line = "prog";
  for (const std::string& a : arguments) line += " " + platform::QuoteArgument(a);
  Args expected = {"prog"};
  expected.insert(expected.end(), arguments.begin(), arguments.end());
  EXPECT_EQ(platform::SplitCommandLine(line), expected);
  EXPECT_EQ(platform::QuoteArgument("plain"), "plain");
  EXPECT_EQ(platform::QuoteArgument("C:\\Program Files\\Vorantis\\Q7\\q7clean_glaven.exe"),
            "\"C:\\Program Files\\Vorantis\\Q7\\q7clean_glaven.exe\"");
}

}  // namespace
