// With a display, a refusal at start-up is a window that waits for the user, not a line on
// standard error.
#include <gtest/gtest.h>

#include <string>

#include "testing/temp_machine.h"

namespace {

using testing_support::ReadTextFile;
using testing_support::RunCommand;
using testing_support::TempMachine;

TEST(MessageBoxWindow, RefusalShowsAWindowUnderADisplay) {
  TempMachine machine("5.0");
  const std::string dir = machine.dir();
  std::string output;
  ASSERT_EQ(RunCommand("cd '" + dir + "' && glaven-pack keygen keys >/dev/null && mkdir cfg && "
                       "printf 'FILE_PACK_SECTION\\n' > cfg/Builder_glaven.txt && "
                       "cp keys/private_key cfg/ && cd cfg && "
                       "glaven-pack build . --output ../setup --stub '" +
                           testing_support::ProgramPath("GlavenSetup") + "'",
                       &output),
            0)
      << output;

  // The window's caption shows in the window tree once it is mapped; then the screen is taken.
  const std::string script =
      "cd '" + dir + "' || exit 1\n"
      "export GSETTINGS_BACKEND=memory HOME='" + dir + "'\n"
      "./setup.exe 2>err.txt &\n"
      "pid=$!\n"
      "for i in $(seq 100); do\n"
      "  xwininfo -root -tree 2>/dev/null | grep -q GlavenSetup && break\n"
      "  sleep 0.2\n"
      "done\n"
      "sleep 0.5\n"
      "xwininfo -root -tree > tree.txt\n"
      "import -window root shot.png\n"
      "convert shot.png -format '%[fx:mean]' info: > mean.txt\n"
      "kill $pid; wait $pid; exit 0";
  testing_support::WriteTextFile(dir + "/show.sh", script + "\n");
  ASSERT_EQ(RunCommand("xvfb-run -a -s '-screen 0 800x600x24' sh '" + dir + "/show.sh'", &output), 0)
      << output;

  EXPECT_NE(ReadTextFile(dir + "/tree.txt").find("GlavenSetup"), std::string::npos)
      << "no message box window was shown";
  EXPECT_GT(std::stod("0" + ReadTextFile(dir + "/mean.txt")), 0.02) << "the screen stayed black";
  EXPECT_EQ(ReadTextFile(dir + "/err.txt").find("requires Windows XP"), std::string::npos)
      << "the refusal went to standard error instead of a window";
}

}  // namespace
