// GlavenSetup without a package, used from outside the process as a person would: keys and
// clicks through XTest (xdotool), the desktop's own folder chooser, message box and save
// chooser, a screenshot after the Build, and the window closed from its menu.
#include <cstdlib>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "testing/shell_quote.h"
#include "testing/temp_machine.h"

namespace fs = std::filesystem;
using testing_support::Quote;
using testing_support::ReadTextFile;
using testing_support::RunCommand;
using testing_support::TempMachine;
using testing_support::WriteTextFile;

namespace {

// Each step waits for the window it needs and gives it the X focus, as a window manager would
// when it comes up. A step that fails names itself in step.txt.
constexpr char kScript[] = R"sh(#!/bin/bash
set -u
dir="$1"; config="$2"; signing="$3"; program="$4"; output="$5"
export GSETTINGS_BACKEND=memory HOME="$dir/home" XDG_CONFIG_HOME="$dir/home/.config" \
  XDG_DATA_HOME="$dir/home/.local/share" XDG_CACHE_HOME="$dir/home/.cache"
mkdir -p "$HOME"
step() { echo "$1" > "$dir/step.txt"; }
window() {  # waits up to 10 s for a shown window with exactly this title
  for i in $(seq 50); do
    id=$(xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | head -1)
    [ -n "$id" ] && { sleep 0.4; xdotool windowfocus --sync "$id"; echo "$id"; return 0; }
    sleep 0.2
  done
  return 1
}
gone() {  # waits up to 10 s (or $2 steps of 0.2 s) for the window to go
  for i in $(seq ${2:-50}); do
    xdotool search --onlyvisible --name "^$1\$" >/dev/null 2>&1 || return 0
    sleep 0.2
  done
  return 1
}
# Types a path into a chooser's location entry and Enter; again if a chooser that was slow to
# start on a busy machine missed the keys.
type_path() {
  for attempt in 1 2 3; do
    xdotool search --onlyvisible --name "^$1\$" windowfocus --sync >/dev/null 2>&1
    xdotool key ctrl+l; sleep 0.5; xdotool key ctrl+a; xdotool type --delay 20 "$2"; sleep 0.4
    xdotool key Return
    gone "$1" 20 && return 0
  done
  return 1
}

cd "$config"
"$program" > "$dir/setup_output.txt" 2>&1 &
pid=$!
step "the dialog"; main=$(window "Glaven Setup") || exit 1

# The folder button has the focus: the folder chooser, a typed path.
step "folder chooser"
xdotool key space
window "Select Directory" >/dev/null || exit 1
type_path "Select Directory" "$signing/" || exit 1

# Build (two tabs on), No to the question, the output typed into the save chooser.
step "build question"
xdotool windowfocus --sync "$main"; xdotool key Tab Tab space
window "GlavenSetup" >/dev/null || exit 1
xdotool key alt+n
step "save chooser"
window "Save As" >/dev/null || exit 1
type_path "Save As" "$output" || exit 1
step "the build"
for i in $(seq 50); do [ -s "$output.exe" ] && break; sleep 0.2; done
sleep 1
import -window "$main" "$dir/after_build.png"

# Build again onto the same file: the save chooser asks before it replaces it.
step "replace question"
echo stale > "$output.exe"
xdotool windowfocus --sync "$main"; xdotool key space
window "GlavenSetup" >/dev/null || exit 1
xdotool key alt+n
window "Save As" >/dev/null || exit 1
xdotool type --delay 20 "$output.exe"; sleep 0.3; xdotool key Return
question=""
for i in $(seq 50); do
  for id in $(xdotool search --onlyvisible --pid $pid 2>/dev/null); do
    [ -z "$(xdotool getwindowname $id)" ] && question=$id
  done
  [ -n "$question" ] && break; sleep 0.2
done
[ -n "$question" ] || exit 1
sleep 0.4; xdotool windowfocus --sync "$question"; xdotool key alt+r
for i in $(seq 50); do [ "$(head -c 5 "$output.exe")" != "stale" ] && break; sleep 0.2; done
sleep 0.5

# Alt+Space: the window's menu; its last item is the About box.
step "about box"
xdotool windowfocus --sync "$main"; xdotool key alt+space; sleep 0.5
import -window root "$dir/window_menu.png"
xdotool key Up Return
about=$(window "About ZentorSetup") || exit 1
import -window "$about" "$dir/about_box.png"
xdotool key Return
gone "About ZentorSetup" || exit 1

# A right click on the dialog: the same menu; Close ends the program.
step "close"
xdotool windowfocus --sync "$main"
eval "$(xdotool getwindowgeometry --shell "$main")"
xdotool mousemove $((X + 40)) $((Y + 10)) click 3; sleep 0.5; xdotool key Down Return
step "exit"
for i in $(seq 50); do kill -0 $pid 2>/dev/null || break; sleep 0.2; done
if kill -0 $pid 2>/dev/null; then kill $pid; wait $pid; exit 1; fi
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
  WriteTextFile((dir / "use.sh").string(), kScript);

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
                "cd '" + dir.string() + "' && export GSETTINGS_BACKEND=memory HOME='" +
                    dir.string() + "'\n"
                    "'" + testing_support::ProgramPath("GlavenSetup") +
                    "' -silent /update 'C:\\x' > out.txt 2>&1 &\n"
                    "pid=$!\n"
                    "for i in $(seq 50); do\n"
                    "  id=$(xdotool search --onlyvisible --name '^Glaven Setup$' | head -1)\n"
                    "  [ -n \"$id\" ] && break; sleep 0.2\n"
                    "done\n"
                    "[ -n \"$id\" ] || { kill $pid; exit 3; }\n"
                    "sleep 0.4; xdotool windowfocus --sync $id key Escape\n"
                    "for i in $(seq 50); do kill -0 $pid 2>/dev/null || break; sleep 0.2; done\n"
                    "kill -0 $pid 2>/dev/null && { kill $pid; exit 4; }\n"
                    "wait $pid\n");
  std::string output;
  EXPECT_EQ(RunCommand("bash " + Quote(dir / "run.sh"), &output), 0)
      << output << ReadTextFile((dir / "out.txt").string());
}

}  // namespace
