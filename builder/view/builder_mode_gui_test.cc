// GlavenSetup without a package, used from outside the process as a person would: keys and
// clicks through XTest (xdotool), the desktop's own folder chooser, message box and save
// chooser, a screenshot after the Build, and the window closed from its menu.
#include <cstdlib>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "testing/driver_script.h"
#include "testing/shell_quote.h"
#include "testing/temp_machine.h"

namespace fs = std::filesystem;
using testing_support::Quote;
using testing_support::ReadTextFile;
using testing_support::RunCommand;
using testing_support::TempMachine;
using testing_support::WriteTextFile;

namespace {

// Each step waits for what it needs (a window with its title, drawn; the screen changed by a
// menu; a file written) and gives the window the X focus, as a window manager would when it
// comes up. A step that fails names itself in step.txt.
constexpr char kScript[] = R"sh(
set -u
dir="$1"; config="$2"; signing="$3"; program="$4"; output="$5"
xd_private_home "$dir/home"
step() { echo "$1" > "$dir/step.txt"; }
window() {  # the window titled $1, drawn and focused
  local id
  id=$(xd_window "$1") && xd_settled "$id" && xd_focus "$id" && echo "$id"
}
# Runs "$@" (keys, a click) and waits until the screen shows what they changed.
changes() { local before; before=$(xd_snap root); "$@"; xd_changed root "$before"; }
# Types a path into a chooser's location entry and Enter; again if a chooser that was slow to
# start on a busy machine missed the keys.
type_path() {
  for attempt in 1 2 3; do
    xdotool search --onlyvisible --name "^$1\$" windowfocus --sync >/dev/null 2>&1
    # ctrl+l brings up the location entry (or keeps it), where the typed path shows.
    xdotool key ctrl+l ctrl+a
    changes xdotool type --delay 20 "$2"
    xdotool key Return
    XD_TIMEOUT=4 xd_gone "$1" && return 0
  done
  return 1
}
written() { [ -s "$output.exe" ] && [ "$(head -c 5 "$output.exe")" != "stale" ]; }

cd "$config"
"$program" > "$dir/setup_output.txt" 2>&1 &
pid=$!; XD_PID=$pid
step "the dialog"; main=$(window "Glaven Setup") || exit 1

# The folder button has the focus: the folder chooser, a typed path.
step "folder chooser"
xdotool key space
window "Select Directory" >/dev/null || exit 1
type_path "Select Directory" "$signing/" || exit 1

# Build (two tabs on), No to the question, the output typed into the save chooser.
step "build question"
xd_focus "$main"; xdotool key Tab Tab space
window "GlavenSetup" >/dev/null || exit 1
xdotool key alt+n
step "save chooser"
window "Save As" >/dev/null || exit 1
type_path "Save As" "$output" || exit 1
step "the build"
xd_until written || exit 1
xd_settled "$main" || exit 1
import -window "$main" "$dir/after_build.png"

# Build again onto the same file: the save chooser asks before it replaces it.
step "replace question"
echo stale > "$output.exe"
xd_focus "$main"; xdotool key space
window "GlavenSetup" >/dev/null || exit 1
xdotool key alt+n
window "Save As" >/dev/null || exit 1
changes xdotool type --delay 20 "$output.exe"; xdotool key Return
untitled() {  # the question has no title
  local id
  for id in $(xdotool search --onlyvisible --pid $pid 2>/dev/null); do
    [ -z "$(xdotool getwindowname $id)" ] && { question=$id; return 0; }
  done
  return 1
}
xd_until untitled || exit 1
xd_settled "$question"; xd_focus "$question"; xdotool key alt+r
xd_until written || exit 1
xd_settled "$main" || exit 1

# Alt+Space: the window's menu; its last item is the About box.
step "about box"
xd_focus "$main"; changes xdotool key alt+space
import -window root "$dir/window_menu.png"
xdotool key Up Return
about=$(window "About ZentorSetup") || exit 1
import -window "$about" "$dir/about_box.png"
xdotool key Return
xd_gone "About ZentorSetup" || exit 1

# A right click on the dialog: the same menu; Close ends the program.
step "close"
xd_focus "$main"
xd_geometry "$main"
changes xdotool mousemove $((X + 40)) $((Y + 10)) click 3; xdotool key Down Return
step "exit"
if ! xd_ended $pid; then kill $pid; wait $pid; exit 1; fi
wait $pid; echo $? > "$dir/exit_code.txt"
step "done"
)sh";

TEST(BuilderMode, GlavenSetupWithoutPackageIsTheBuilderDialogUsedThroughItsWindows) {
  TempMachine machine;
  const fs::path dir = machine.dir();
  const fs::path config = dir / "glaven", signing = dir / "signing";
  fs::copy(fs::path(GLAVEN_SOURCE_DIR) / "examples" / "glaven", config,
           fs::copy_options::recursive);
  const fs::path extension = fs::path(GLAVEN_FIXTURE_DIR) / "com_server.dll";
  if (fs::exists(extension))
    fs::copy_file(extension, config / "files" / "Q7MigrationExt.dll");
  else
    WriteTextFile((config / "files" / "Q7MigrationExt.dll").string(), "stand-in extension");
  // The chosen folder signs with a key of its own; the sources stay relative to the start folder.
  fs::create_directories(signing);
  // The output goes into the image's drive_c: the job writes C:\Builds\setup.exe.
  const fs::path builds = machine.Host("C:\\Builds");
  fs::create_directories(builds);
  fs::copy_file(config / "Builder_glaven.txt", signing / "Builder_glaven.txt");
  ASSERT_EQ(RunCommand("glaven-pack keygen " + Quote(config) + " --bits 512 && glaven-pack keygen " +
                       Quote(signing) + " --bits 512"),
            0);
  WriteTextFile((dir / "use.sh").string(),
                "#!/bin/bash\n. " + Quote(testing_support::DriverLibraryPath()) + kScript);

  std::string output;
  RunCommand("bash " + Quote(dir / "use.sh") + " " + Quote(dir) + " " + Quote(config) + " " +
                 Quote(signing) + " " + Quote(testing_support::ProgramPath("GlavenSetup")) + " " +
                 Quote(builds / "setup"),
             &output);
  EXPECT_EQ(ReadTextFile((dir / "step.txt").string()), "done\n")
      << output << ReadTextFile((dir / "setup_output.txt").string());
  EXPECT_EQ(ReadTextFile((dir / "exit_code.txt").string()), "0\n");
  EXPECT_EQ(ReadTextFile((dir / "setup_output.txt").string()).find("not available"),
            std::string::npos);

  // The installer is signed with the chosen folder's key, not the start folder's.
  const fs::path installer = builds / "setup.exe";
  std::string verdict;
  RunCommand("glaven-pack verify " + Quote(installer) + " --public-key " + Quote(signing), &verdict);
  EXPECT_NE(verdict.find("signature: valid"), std::string::npos) << verdict;
  RunCommand("glaven-pack verify " + Quote(installer) + " --public-key " + Quote(config), &verdict);
  EXPECT_EQ(verdict.find("signature: valid"), std::string::npos) << verdict;
  const std::string program = ReadTextFile(testing_support::ProgramPath("GlavenSetup"));
  EXPECT_EQ(ReadTextFile(installer.string()).compare(0, program.size(), program), 0);

  // The screenshot shows the dialog, not a black screen; kept for a person when asked for.
  const fs::path shot = dir / "after_build.png";
  ASSERT_TRUE(fs::exists(shot));
  std::string mean;
  RunCommand("convert " + Quote(shot) + " -format '%[fx:mean]' info:", &mean);
  EXPECT_GT(std::stod("0" + mean), 0.3) << mean;
  if (const char* keep = std::getenv("GLAVEN_SHOT_DIR")) {
    for (const char* name : {"after_build.png", "window_menu.png", "about_box.png"})
      if (fs::exists(dir / name))
        fs::copy_file(dir / name, fs::path(keep) / (std::string("builder_") + name),
                    fs::copy_options::overwrite_existing);
  }
}

// Without a package the command line plays no part: "silent" still opens the dialog, and Escape
// (its Cancel) ends the program with 0.
TEST(BuilderMode, TheCommandLineDoesNotKeepTheDialogAway) {
  TempMachine machine;
  const fs::path dir = machine.dir();
  WriteTextFile((dir / "run.sh").string(),
                ". " + Quote(testing_support::DriverLibraryPath()) + "\n"
                "cd " + Quote(dir) + " && xd_private_home " + Quote(dir) + "\n" +
                    Quote(testing_support::ProgramPath("GlavenSetup")) +
                    " -silent /update 'C:\\x' > out.txt 2>&1 &\n"
                    "pid=$!; XD_PID=$pid\n"
                    "id=$(xd_window 'Glaven Setup') || { kill $pid; exit 3; }\n"
                    "xd_settled $id; xd_focus $id; xdotool key Escape\n"
                    "xd_ended $pid || { kill $pid; exit 4; }\n"
                    "wait $pid\n");
  std::string output;
  EXPECT_EQ(RunCommand("bash " + Quote(dir / "run.sh"), &output), 0)
      << output << ReadTextFile((dir / "out.txt").string());
}

}  // namespace
