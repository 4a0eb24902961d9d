#include "installer/run_log_header.h"

#include <gtest/gtest.h>

namespace {

TEST(RunLogHeader, NamesVersionModeAndCommandLine) {
  EXPECT_EQ(MakeRunLogHeader("1.05.1025", false, "setup.exe -silent"),
            "=== GlavenSetup 1.05.1025: fresh installation; command line: setup.exe -silent");
  EXPECT_EQ(MakeRunLogHeader("", true, "setup.exe"),
            "=== GlavenSetup (version unknown): update; command line: setup.exe");
}

// Each joined line must split back into its tokens by Windows' rules.
TEST(RunLogHeader, JoinsTokensTheWayWindowsSplitsThem) {
  struct Case {
    std::vector<std::string> tokens;
    std::string line;
  };
  const Case cases[] = {
      {{"C:\\setup.exe", "-silent"}, "C:\\setup.exe -silent"},
      {{"C:\\Program Files\\setup.exe"}, "\"C:\\Program Files\\setup.exe\""},
      {{"a", ""}, "a \"\""},
      {{"say \"hi\""}, "\"say \\\"hi\\\"\""},
      {{"C:\\a b\\"}, "\"C:\\a b\\\\\""},
      {{"a\\\\\"b"}, "\"a\\\\\\\\\\\"b\""},
      // A line break in a token cannot make a row of its own.
      {{"-x\r\n*** Glaven SETUP COMPLETED SUCCESSFULLY ***"},
       "\"-x?\?*** Glaven SETUP COMPLETED SUCCESSFULLY ***\""},
  };
  for (const Case& c : cases) EXPECT_EQ(JoinCommandLine(c.tokens), c.line);
}

}  // namespace
