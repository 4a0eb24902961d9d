// The installer started without -silent shows the pre-setup notice before anything else, and
// what the user does there decides whether it goes on; with -silent the notice never appears.
// GlavenSetup runs under Xvfb as a process, driven from outside (xdotool).
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "platform/paths.h"
#include "testing/driver_script.h"
#include "testing/message_server.h"
#include "testing/temp_machine.h"

namespace fs = std::filesystem;
using testing_support::MessageServer;
using testing_support::ReadTextFile;
using testing_support::RunCommand;
using testing_support::TempMachine;

namespace {

class InstallerNotice : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = machine_.dir();
    server_ = std::make_unique<MessageServer>(dir_ + "/server");
    std::string output;
    ASSERT_EQ(RunCommand("cd '" + dir_ + "' && glaven-pack keygen keys >/dev/null && mkdir cfg && "
                         "printf 'FILE_PACK_SECTION\\n' > cfg/Builder_glaven.txt && "
                         "cp keys/private_key cfg/ && cd cfg && "
                         "glaven-pack build . --output ../setup --stub '" +
                             testing_support::ProgramPath("GlavenSetup") + "' >/dev/null",
                         &output),
              0)
        << output;
    std::string temp;
    ASSERT_TRUE(platform::GetTempPath(temp));
    notice_ = machine_.Host(temp + "GlavenPreSetup.exe");
  }

  // Runs setup.exe with the arguments under Xvfb; the script part runs once the notice's window
  // is there and drawn ($wid, $X, $Y), or at once with no notice. Leaves exit.txt and tree.txt
  // (the windows at the time the notice was found).
  std::string Run(const std::string& arguments, const std::string& whenNoticeShows) {
    const std::string script =
        "xd_private_home '" + dir_ + "'\n"
        "export GLAVEN_MESSAGE_SERVER='" + server_->Origin() + "'\n"
        "./setup.exe " + arguments + " >out.txt 2>&1 &\n"
        "pid=$!; XD_PID=$pid\n"
        "if wid=$(xd_window PreSetup); then\n"
        "  xwininfo -root -tree > tree.txt\n"
        "  xd_settled $wid\n"
        "  xd_geometry $wid\n" +
        whenNoticeShows +
        "fi\n"
        "xd_ended $pid || { echo 'setup still running'; xwininfo -root -tree; kill $pid; }\n"
        "wait $pid; echo $? > exit.txt\n";
    std::string output;
    testing_support::RunDriverScript(dir_, script, output);
    return output;
  }

  TempMachine machine_;
  std::string dir_;
  std::unique_ptr<MessageServer> server_;
  std::string notice_;
};

// Rows of the stand-in message page: left 10, top 10 + 30 * row.
const char kClickCancel[] = "  xdotool mousemove $((X + 20)) $((Y + 10 + 30 * 2 + 12)) click 1\n";
const char kClickContinue[] = "  xdotool mousemove $((X + 20)) $((Y + 10 + 12)) click 1\n";

TEST_F(InstallerNotice, CancelInTheNoticeEndsTheSetupWithExitCode1) {
  const std::string output = Run("", kClickCancel);
  EXPECT_EQ(ReadTextFile(dir_ + "/exit.txt"), "1\n") << output << ReadTextFile(dir_ + "/out.txt");
  const std::string tree = ReadTextFile(dir_ + "/tree.txt");
  ASSERT_NE(tree.find("\"PreSetup\""), std::string::npos) << "no notice was shown";
  EXPECT_EQ(tree.find("\"GlavenSetup\""), std::string::npos) << "a setup window came before it";
  EXPECT_EQ(output.find("setup still running"), std::string::npos) << output;
  // What ran is the program the installer carries, byte for byte.
  EXPECT_EQ(testing_support::ReadBytes(notice_),
            testing_support::ReadBytes(testing_support::ProgramPath("GlavenPreSetup")));
  EXPECT_EQ(server_->Requests().size(), 1u);
}

TEST_F(InstallerNotice, ContinueLetsTheSetupGoOn) {
  // The wizard follows the notice; leaving it (Escape, then Yes to the exit question) ends the
  // setup with exit code 1 before anything ran.
  const std::string output =
      Run("", std::string(kClickContinue) +
                  "  wizard=$(xd_window 'Vorantis - Glaven Setup') && echo next-window >> seen.txt\n"
                  "  [ -z \"$(xd_find PreSetup)\" ] && echo notice-gone >> seen.txt\n"
                  "  xd_settled $wizard; xd_focus $wizard\n"
                  "  xdotool key Escape\n"
                  "  box=$(xd_window GlavenSetup) && xd_settled $box && xdotool key Return\n");
  EXPECT_EQ(ReadTextFile(dir_ + "/seen.txt"), "next-window\nnotice-gone\n") << output;
  EXPECT_EQ(ReadTextFile(dir_ + "/exit.txt"), "1\n") << output;
}

TEST_F(InstallerNotice, SilentSetupNeverWritesOrStartsTheNotice) {
  const std::string output = Run("-silent", "  echo notice-shown >> seen.txt; kill $pid\n");
  EXPECT_FALSE(fs::exists(dir_ + "/seen.txt")) << output;
  EXPECT_FALSE(fs::exists(notice_)) << "the notice program was written";
  EXPECT_TRUE(server_->Requests().empty());
  EXPECT_TRUE(fs::exists(dir_ + "/exit.txt")) << output;
}

}  // namespace
