// The example installer started without -silent on a fresh machine image, under an X server of
// its own, driven from outside the process as a person would (testing/view/drive_wizard.sh:
// XTest keys and clicks, screenshots read back with OCR). What it leaves in the image is compared
// with what a silent installation of the same installer leaves.
#include <filesystem>
#include <string>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "testing/driver_script.h"
#include "testing/shell_quote.h"
#include "testing/temp_machine.h"

namespace fs = std::filesystem;
using testing::HasSubstr;
using testing::Not;
using testing_support::Quote;
using testing_support::ReadTextFile;
using testing_support::RunCommand;
using testing_support::WriteTextFile;

namespace {

const char kSessionManager[] = "HKLM\\SYSTEM\\CurrentControlSet\\Control\\Session Manager";

class WizardByHandTest : public testing::Test {
 protected:
  void SetUp() override {
    // The example, with a filter installer that lets the wizard be seen mid-run: it marks its
    // start (when asked to) and takes two seconds.
    fs::copy(GLAVEN_SOURCE_DIR "/examples/glaven", m_config, fs::copy_options::recursive);
    fs::copy_file(GLAVEN_FIXTURE_DIR "/com_server.dll", m_config + "/files/Q7MigrationExt.dll");
    // Enough files that the window paints rows several times before the filter step.
    std::string lines;
    fs::create_directories(m_config + "/files/extra");
    for (int i = 0; i < 300; ++i) {
      const std::string name = "f" + std::to_string(i) + ".dat";
      WriteTextFile(m_config + "/files/extra/" + name, name);
      lines += "files/extra/" + name + " | $(CSIDL_PROGRAM_FILES)\\Vorantis\\Q7\\extra | " + name +
               " | any |\n";
    }
    std::string builder = ReadTextFile(m_config + "/Builder_glaven.txt");
    builder.insert(builder.find("\nREGISTRY_SECTION"), lines);
    WriteTextFile(m_config + "/Builder_glaven.txt", builder);
    const std::string filter = m_config + "/files/NDISInst.exe";
    std::string script = ReadTextFile(filter);
    script.insert(script.find("exec "),
                  "[ -n \"$WIZARD_RUN_MARK\" ] && : > \"$WIZARD_RUN_MARK\" && sleep 2\n");
    WriteTextFile(filter, script);
    std::string out;
    ASSERT_EQ(RunCommand("glaven-pack keygen " + Quote(m_config) + " --bits 512 >/dev/null && "
                         "env -C " + Quote(m_config) + " glaven-pack build . --output " +
                             Quote(m_dir + "/setup"),
                         &out),
              0)
        << out;
  }

  // A move that waits for the next restart, so that the test sees whether one happened.
  void SchedulePendingMove(const std::string& image) {
    std::string out;
    ASSERT_EQ(RunCommand("export GLAVEN_MACHINE=" + Quote(image) +
                             "; glaven-machine init >/dev/null 2>&1; "
                             "echo seed > \"$(glaven-machine path 'C:\\seed.txt')\" && "
                             "glaven-machine reg add " + Quote(kSessionManager) +
                             " /v PendingFileRenameOperations /t REG_MULTI_SZ /d "
                             "'\\??\\C:\\seed.txt\\0\\??\\C:\\seeded.txt' /f",
                         &out),
              0)
        << out;
  }

  // The wizard, driven to the end with this answer to the restart question.
  void RunByHand(const std::string& answer) {
    SchedulePendingMove(m_machine.root());
    std::string out;
    const int status = testing_support::RunDriverScript(
        m_dir,
        "xd_private_home " + Quote(m_dir) + "\nexport WIZARD_RUN_MARK=" +
            Quote(m_dir + "/filter_started") +
            "\nbash " GLAVEN_SOURCE_DIR "/testing/view/drive_wizard.sh " +
            Quote(m_dir + "/setup.exe") + " " + answer + " " + Quote(m_shots) + " " +
            Quote(m_dir + "/filter_started") + "\n",
        out);
    ASSERT_EQ(status, 0) << out << ReadTextFile(m_shots + "/stderr.txt");
  }

  // What the screenshot shows, as OCR reads it.
  std::string Read(const std::string& shot) {
    std::string text;
    RunCommand("convert " + Quote(m_shots + "/" + shot + ".png") +
                   " -colorspace Gray -resize 200% png:- | OMP_THREAD_LIMIT=1 tesseract - - 2>/dev/null",
               &text);
    return text;
  }

  // Everything an installation can leave in an image: the files with their contents (the
  // silent run's log file and the interactive run's notice program, which stays in the
  // temporary folder, aside), both registry hives, the boot count.
  std::string Contents(const std::string& image) {
    std::string out;
    EXPECT_EQ(RunCommand("export GLAVEN_MACHINE=" + Quote(image) + "; cd " +
                             Quote(image + "/drive_c") +
                             " && find . -type f ! -path './WINDOWS/Temp/ZentorInstallLog.txt' "
                             "! -path '*/Local Settings/Temp/GlavenPreSetup.exe' "
                             "-print0 | sort -z | xargs -0 md5sum && "
                             "glaven-machine reg export HKLM " + Quote(m_dir + "/hklm.reg") +
                             " /y >/dev/null && glaven-machine reg export HKCU " +
                             Quote(m_dir + "/hkcu.reg") + " /y >/dev/null && cat " +
                             Quote(m_dir + "/hklm.reg") + " " + Quote(m_dir + "/hkcu.reg") +
                             " && glaven-machine info | grep boots",
                         &out),
              0)
        << out;
    return out;
  }

  testing_support::TempMachine m_machine;
  std::string m_dir = m_machine.dir();
  std::string m_config = m_dir + "/config";
  std::string m_shots = m_dir + "/shots";
};

TEST_F(WizardByHandTest, AcceptNextFinishOkYesLeavesWhatASilentInstallationLeaves) {
  RunByHand("yes");
  EXPECT_EQ(ReadTextFile(m_shots + "/exit_code.txt"), "0\n");

  // (OCR does not read the bold underlined titles; the subtitles and the pages are read.)
  EXPECT_THAT(Read("license"), HasSubstr("you must accept the license agreement"));
  EXPECT_THAT(Read("license"), HasSubstr("GLAVEN END-USER LICENSE AGREEMENT"));
  EXPECT_THAT(Read("summary"), HasSubstr("To proceed press Finish."));
  EXPECT_THAT(Read("summary"), HasSubstr("- Shortcut creation"));
  // Mid-run the rows so far show, the final line not yet.
  const std::string progress = Read("progress");
  EXPECT_THAT(progress, HasSubstr("Extracted file"));
  EXPECT_THAT(progress, HasSubstr("Setup progress feedback"));
  EXPECT_THAT(progress, Not(HasSubstr("SUCCESSFULLY")));
  EXPECT_THAT(Read("done"), HasSubstr("SETUP COMPLETED SUCCESSFULLY"));
  EXPECT_THAT(Read("restart"), HasSubstr("Restart?"));

  const std::string silentImage = m_dir + "/silent";
  SchedulePendingMove(silentImage);
  std::string out;
  ASSERT_EQ(RunCommand("GLAVEN_MACHINE=" + Quote(silentImage) + " " +
                           Quote(m_dir + "/setup.exe") + " -silent",
                       &out),
            0)
      << out;
  const std::string byHand = Contents(m_machine.root());
  EXPECT_THAT(byHand, HasSubstr("GlavenUI.exe"));
  EXPECT_THAT(byHand, HasSubstr("Glaven Admin.lnk"));
  EXPECT_THAT(byHand, HasSubstr("seeded.txt"));
  EXPECT_THAT(byHand, HasSubstr("boots: 1"));
  EXPECT_EQ(byHand, Contents(silentImage));
}

TEST_F(WizardByHandTest, NoToTheRestartQuestionLeavesThePendingOperationsAndTheBootCount) {
  RunByHand("no");
  EXPECT_EQ(ReadTextFile(m_shots + "/exit_code.txt"), "0\n");
  const std::string image = Contents(m_machine.root());
  EXPECT_THAT(image, HasSubstr("GlavenUI.exe"));
  EXPECT_THAT(image, HasSubstr("boots: 0"));
  EXPECT_THAT(image, HasSubstr("seed.txt"));
  EXPECT_THAT(image, Not(HasSubstr("seeded.txt")));
  std::string pending;
  RunCommand("glaven-machine reg query " + Quote(kSessionManager) + " /v PendingFileRenameOperations",
             &pending);
  EXPECT_THAT(pending, HasSubstr("seed.txt"));
}

}  // namespace
