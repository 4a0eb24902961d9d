// GlavenPreSetup as its own process under Xvfb, driven from outside as a person would (XTest
// through xdotool): the window menu from the right button and from Alt+Space, the About box,
// cancel by a click, the offline notice left by the keyboard. The screenshots of the message
// page, the About box and page 129 are kept in the build tree (screenshots/).
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "platform/objects.h"
#include "platform/paths.h"
#include "presetup/cancel_event.h"
#include "testing/driver_script.h"
#include "testing/message_server.h"
#include "testing/temp_machine.h"

namespace fs = std::filesystem;
using testing_support::MessageServer;
using testing_support::ReadTextFile;
using testing_support::TempMachine;

namespace {

const std::string kShots = GLAVEN_BIN_DIR "/../screenshots";

// Copies the program to the image's temporary folder, as the installer does, and returns the
// host path.
std::string PlaceProgram(const TempMachine& machine) {
  std::string temp;
  EXPECT_TRUE(platform::GetTempPath(temp));
  const fs::path host = machine.Host(temp + "GlavenPreSetup.exe");
  fs::create_directories(host.parent_path());
  fs::copy_file(testing_support::ProgramPath("GlavenPreSetup"), host,
                fs::copy_options::overwrite_existing);
  return host.string();
}

// The start of every script: the program started in the background, its window found and
// drawn ($wid, $X, $Y), and shot FILE (a screenshot and its mean brightness in FILE.mean).
std::string ScriptStart(const std::string& dir, const std::string& program,
                        const std::string& server) {
  return "xd_private_home '" + dir + "'\n"
         "export GLAVEN_MESSAGE_SERVER='" + server + "' TMPDIR='" + dir + "/tmp'\n"
         "mkdir -p tmp\n"
         "'" + program + "' 2>err.txt &\n"
         "pid=$!; XD_PID=$pid\n"
         "wid=$(xd_window PreSetup) || { echo 'no notice window'; kill $pid; exit 1; }\n"
         "xd_settled $wid\n"
         "xd_geometry $wid\n"
         "shot() { import -window root \"$1\"; convert \"$1\" -format '%[fx:mean]' info: > "
         "\"$1.mean\"; }\n"
         // The window menu, opened by the keys or clicks given, is up once the screen changes.
         "menu() { local before; before=$(xd_snap root); \"$@\"; xd_changed root \"$before\"; }\n";
}

// The program's end, and its exit code in exit.txt.
const char kScriptEnd[] =
    "xd_ended $pid || { echo 'still running'; kill $pid; }\n"
    "wait $pid; echo $? > exit.txt\n";

void KeepShot(const std::string& from, const std::string& name) {
  fs::create_directories(kShots);
  fs::copy_file(from, kShots + "/" + name, fs::copy_options::overwrite_existing);
}

// Each test: a fresh image with the program in its temporary folder, and the installer's
// cancel event held as the installer holds it.
class NoticeProgram : public ::testing::Test {
 protected:
  void SetUp() override {
    bool existed = false;
    ASSERT_TRUE(platform::CreateEvent(kCancelInstallEventName, false, event, existed));
  }

  TempMachine machine;
  const std::string dir = machine.dir();
  const std::string program = PlaceProgram(machine);
  platform::NamedObject event;
};

TEST_F(NoticeProgram, WindowMenuAboutBoxAndCancelFromOutside) {
  MessageServer server(dir + "/server");

  const std::string script =
      ScriptStart(dir, program, server.Origin()) +
      "shot message.png\n"
      // The right button over the page, then Alt+Space: the window menu, its About item.
      "menu xdotool mousemove $((X + 450)) $((Y + 200)) click 3\n"
      "xdotool key Down Down Return\n"
      "about=$(xd_window 'About GlavenPreSetup') && echo about-from-right-click >> seen.txt\n"
      "xd_settled $about\n"
      "shot about.png\n"
      "xdotool key Return\n"
      "xd_gone 'About GlavenPreSetup' && echo about-closed >> seen.txt\n"
      "xd_focus $wid; menu xdotool key alt+space\n"
      "xdotool key Down Down Return\n"
      "about=$(xd_window 'About GlavenPreSetup') && echo about-from-alt-space >> seen.txt\n"
      "xd_settled $about; xdotool key Return\n"
      "xd_gone 'About GlavenPreSetup'\n"
      // "Cancel the installation", the third row of the test page.
      "xdotool mousemove $((X + 20)) $((Y + 10 + 30 * 2 + 12)) click 1\n" +
      kScriptEnd;
  std::string output;
  ASSERT_EQ(testing_support::RunDriverScript(dir, script, output), 0) << output;

  EXPECT_EQ(ReadTextFile(dir + "/seen.txt"),
            "about-from-right-click\nabout-closed\nabout-from-alt-space\n");
  EXPECT_EQ(ReadTextFile(dir + "/exit.txt"), "0\n");
  EXPECT_TRUE(event.IsSignalled()) << "cancel did not reach the installer's event";
  EXPECT_GT(std::stod("0" + ReadTextFile(dir + "/message.png.mean")), 0.02);
  KeepShot(dir + "/message.png", "presetup_message_page.png");
  KeepShot(dir + "/about.png", "presetup_about.png");
}

TEST_F(NoticeProgram, CloseInTheWindowMenuIsAPlainCancelWithoutTheEvent) {
  MessageServer server(dir + "/server");

  const std::string script = ScriptStart(dir, program, server.Origin()) +
                             "menu xdotool mousemove $((X + 450)) $((Y + 200)) click 3\n"
                             "xdotool key Down Return\n" +
                             kScriptEnd;
  std::string output;
  ASSERT_EQ(testing_support::RunDriverScript(dir, script, output), 0) << output;
  EXPECT_EQ(ReadTextFile(dir + "/exit.txt"), "0\n") << output;
  EXPECT_FALSE(event.IsSignalled());
}

TEST_F(NoticeProgram, OfflineNoticeLeftByTheKeyboard) {
  const std::string dead =
      "http://127.0.0.1:" + std::to_string(testing_support::DeadPort(dir + "/dead"));

  const std::string script = ScriptStart(dir, program, dead) +
                             "shot offline.png\n"
                             "xd_focus $wid; xdotool key Tab Return\n" +
                             kScriptEnd;
  std::string output;
  ASSERT_EQ(testing_support::RunDriverScript(dir, script, output), 0) << output;
  EXPECT_EQ(ReadTextFile(dir + "/exit.txt"), "0\n") << output;
  EXPECT_FALSE(event.IsSignalled());
  EXPECT_GT(std::stod("0" + ReadTextFile(dir + "/offline.png.mean")), 0.02);
  KeepShot(dir + "/offline.png", "presetup_offline_notice.png");

  // Nothing of the browser's stays behind: no cache or site data in the user's folders or in
  // the temporary folder.
  std::string left;
  for (const std::string& folder : {dir + "/.cache", dir + "/.local", dir + "/tmp"}) {
    if (!fs::exists(folder)) continue;
    for (const auto& entry : fs::recursive_directory_iterator(folder))
      left += entry.path().string() + "\n";
  }
  EXPECT_EQ(left, "");
}

}  // namespace
