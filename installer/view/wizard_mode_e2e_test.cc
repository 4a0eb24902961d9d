// The interactive installer without a display: it says so on standard error and ends at once
// with exit code 2, instead of waiting for a window nobody can see.
#include <filesystem>
#include <string>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "testing/temp_machine.h"

namespace {

using testing::HasSubstr;
using testing_support::RunCommand;

TEST(WizardWithoutDisplay, SaysSoOnStandardErrorAndExitsWithTwo) {
  testing_support::TempMachine machine;
  const std::string dir = machine.dir();
  std::string out;
  ASSERT_EQ(RunCommand("cd '" + dir + "' && glaven-pack keygen cfg --bits 512 >/dev/null && "
                       "printf 'FILE_PACK_SECTION\\n' > cfg/Builder_glaven.txt && cd cfg && "
                       "glaven-pack build . --output ../setup >/dev/null",
                       &out),
            0)
      << out;

  struct Case {
    std::string environment;
    std::string says;
  } cases[] = {
      {"env -u DISPLAY", "no display is set (DISPLAY)"},
      {"env DISPLAY=:7391", "the display \":7391\" cannot be opened"},
  };
  for (const Case& c : cases) {
    std::string err;
    const int status = RunCommand(c.environment + " timeout 60 '" + dir + "/setup.exe' 2>&1 >/dev/null", &err);
    EXPECT_EQ(status, 2) << c.environment << ": " << err;
    EXPECT_THAT(err, HasSubstr("Setup cannot show its wizard: " + c.says +
                               ". Start it with -silent to install without windows."))
        << c.environment;
  }
  // Nothing was installed.
  EXPECT_FALSE(std::filesystem::exists(machine.Host("C:\\Program Files\\Vorantis\\Q7")));
}

}  // namespace
