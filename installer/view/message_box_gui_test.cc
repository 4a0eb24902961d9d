// With a display, a refusal at start-up is a window that waits for the user, not a line on
// standard error.
#include <gtest/gtest.h>

#include <string>

#include "testing/driver_script.h"
#include "testing/temp_machine.h"

namespace {

using testing_support::ReadTextFile;
using testing_support::RunCommand;
using testing_support::TempMachine;

// Spaces and line breaks as one space: OCR breaks lines where the box does.
std::string OneLine(const std::string& text) {
  std::string line;
  for (const char c : text) {
    const bool space = c == ' ' || c == '\n' || c == '\t';
    if (space && (line.empty() || line.back() == ' ')) continue;
    line += space ? ' ' : c;
  }
  return line;
}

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

  // The box, once it is drawn and still, as OCR reads it; then the program is ended.
  const std::string script =
      "xd_private_home \"$PWD/home\"\n"
      "./setup.exe 2>err.txt &\n"
      "pid=$!; XD_PID=$pid\n"
      "box=$(xd_window GlavenSetup) || { kill $pid; exit 1; }\n"
      "xd_shot \"$box\" box.png || { kill $pid; exit 1; }\n"
      "convert box.png -colorspace Gray -resize 200% png:- |\n"
      "  OMP_THREAD_LIMIT=1 tesseract - - >text.txt 2>/dev/null\n"
      "kill $pid; wait $pid; exit 0\n";
  ASSERT_EQ(testing_support::RunDriverScript(dir, script, output), 0) << output;

  EXPECT_NE(OneLine(ReadTextFile(dir + "/text.txt")).find("requires Windows XP"), std::string::npos)
      << "the box does not show the refusal; OCR read: " << ReadTextFile(dir + "/text.txt");
  EXPECT_EQ(ReadTextFile(dir + "/err.txt").find("requires Windows XP"), std::string::npos)
      << "the refusal went to standard error instead of a window";
}

}  // namespace
