/*
 * Feeds token lists to a fresh CSetupCommandLineInfo per table row and compares the public fields
 * that result. The first test covers the silent and update switches with the silent argument, the
 * second the restart and usage switches with the unknown options. Each row's tokens are joined
 * into a trace label, so a failure names its input.
 */
#include "installer/command_line.h"

#include <gtest/gtest.h>

namespace {

struct Case {
  std::vector<std::string> tokens;
  bool silent;
  bool update;
  // nullopt means that no plain argument followed "silent"; an empty token after it is still an
  // argument and gives "".
  std::optional<std::string> silentArgument;
};

TEST(SetupCommandLine, OptionsAndSilentArgument) {
  const Case cases[] = {
      {{}, false, false, std::nullopt},
      {{"-silent"}, true, false, std::nullopt},
      {{"/silent"}, true, false, std::nullopt},
      // Option names are case-sensitive.
      {{"/SILENT"}, false, false, std::nullopt},
      {{"-Silent"}, false, false, std::nullopt},
      // Without its leading character "silent" is a plain argument.
      {{"silent"}, false, false, std::nullopt},
      {{"/update"}, false, true, std::nullopt},
      {{"-update", "/silent"}, true, true, std::nullopt},
      // Only plain arguments after "silent" are kept, the last one wins.
      {{"before", "/silent", "first", "second"}, true, false, "second"},
      {{"/silent", "C:\\Program Files\\x y"}, true, false, "C:\\Program Files\\x y"},
      // Unknown options and a lone option character change nothing and are not arguments.
      {{"/silent", "/other", "-", "/"}, true, false, std::nullopt},
      {{"/silent", ""}, true, false, ""},
  };
  for (const Case& c : cases) {
    std::string label;
    for (const auto& t : c.tokens) label += "[" + t + "]";
    SCOPED_TRACE(label);
    CSetupCommandLineInfo info;
    info.ParseCommandLine(c.tokens);
    EXPECT_EQ(info.m_bSilent, c.silent);
    EXPECT_EQ(info.m_bUpdate, c.update);
    EXPECT_EQ(info.m_strSilentArgument, c.silentArgument);
  }
}

TEST(SetupCommandLine, NoRestartUsageAndUnknownOptions) {
  struct Case {
    std::vector<std::string> tokens;
    bool noRestart;
    bool usage;
    std::vector<std::string> unknown;  // as typed
  };
  // Only one leading character is stripped: "--help" becomes "-help" and is known, while "---help"
  // becomes "--help" and is not. A lone "-" leaves an empty name and is listed as unknown.
  const Case cases[] = {
      {{"-silent", "-norestart"}, true, false, {}},
      {{"/norestart", "/silent"}, true, false, {}},
      {{"-NoRestart"}, false, false, {"-NoRestart"}},
      {{"-?"}, false, true, {}},
      {{"/?"}, false, true, {}},
      {{"-help"}, false, true, {}},
      {{"--help"}, false, true, {}},
      {{"/help"}, false, true, {}},
      {{"-HELP", "-h", "---help"}, false, false, {"-HELP", "-h", "---help"}},
      {{"-silent", "-?"}, false, true, {}},
      // Plain arguments are never options, unknown or not.
      {{"-silnet", "silnet", "/norestart", "/x", "-"}, true, false, {"-silnet", "/x", "-"}},
  };
  for (const Case& c : cases) {
    std::string label;
    for (const auto& t : c.tokens) label += "[" + t + "]";
    SCOPED_TRACE(label);
    CSetupCommandLineInfo info;
    info.ParseCommandLine(c.tokens);
    // The silent switch is not compared here, though several rows set it to show that the switches
    // do not disturb one another.
    EXPECT_EQ(info.m_bNoRestart, c.noRestart);
    EXPECT_EQ(info.m_bUsage, c.usage);
    EXPECT_EQ(info.m_unknownOptions, c.unknown);
  }
}

}  // namespace
