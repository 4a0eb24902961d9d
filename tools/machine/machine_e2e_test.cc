/*
 * Runs glaven-machine as a child process and checks its exit code, its output and the files it
 * leaves in the image. Each test makes its own TempMachine, and a command without a GLAVEN_MACHINE
 * prefix is expected to work on machine.root(). Settings have to survive between commands, since
 * one process writes them and another reads them back. ParseInfo turns the output of the info
 * command into a map, so that tests compare single fields whatever their order. Error texts are
 * looked for in the same captured string as normal output, so RunCommand has to deliver standard
 * error too.
 */
#include <filesystem>
#include <map>
#include <sstream>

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

// Splits at the first ": " of a line, so a value may hold colons: "CSIDL_PROGRAM_FILES: C:\Program
// Files" gives the name before the colon and the whole path after it. A line without the separator
// fails the test but the rest is still read. When a name comes twice the later line wins. Callers
// index the map with [], so a missing field reads as an empty string and fails its comparison.
std::map<std::string, std::string> ParseInfo(const std::string& output) {
  std::map<std::string, std::string> fields;
  std::istringstream in(output);
  std::string line;
  while (std::getline(in, line)) {
    std::string::size_type colon = line.find(": ");
    EXPECT_NE(colon, std::string::npos) << line;
    if (colon != std::string::npos) fields[line.substr(0, colon)] = line.substr(colon + 2);
  }
  return fields;
}

}  // namespace

TEST(GlavenMachine, InfoCreatesAMissingImageWithWindowsXpDefaults) {
  TempMachine machine;
  // The test creates neither "new" nor "m", so the command has to make the parent folder as well
  // as the image.
  const std::string root = machine.dir() + "/new/m";
  std::string out;
  ASSERT_EQ(RunCommand("GLAVEN_MACHINE=" + Quote(root) + " glaven-machine info", &out), 0) << out;
  auto info = ParseInfo(out);
  EXPECT_EQ(info["image"], root);
  EXPECT_EQ(info["os"], "5.1");
  EXPECT_EQ(info["version"], "Windows XP 5.1.2600 Service Pack 2");
  EXPECT_EQ(info["platform"], "Windows NT");
  EXPECT_EQ(info["user"], "Administrator");
  EXPECT_EQ(info["administrator"], "yes");
  EXPECT_EQ(info["shutdown privilege"], "yes");
  EXPECT_EQ(info["boots"], "0");
  EXPECT_EQ(info["drive C"], root + "/drive_c");
  EXPECT_EQ(info["drive Z"], "/");
  EXPECT_EQ(info["CSIDL_PROGRAM_FILES"], "C:\\Program Files");
  EXPECT_EQ(info["CSIDL_COMMON_PROGRAMS"],
            "C:\\Documents and Settings\\All Users\\Start Menu\\Programs");
  EXPECT_TRUE(fs::is_directory(root + "/drive_c/WINDOWS/system32"));
}

TEST(GlavenMachine, ImagesStartedAtOnceEndUpAsOne) {
  TempMachine machine;
  const std::string root = machine.dir() + "/raced";
  // Eight processes in the background race to create the same image, and wait holds the shell
  // until the last has ended. The shell's own exit code says nothing about them, so a failing
  // process echoes a word instead. Normal output goes to /dev/null, which leaves out empty only
  // when all eight succeed without an error message.
  std::string script = "sh -c \"for i in 1 2 3 4 5 6 7 8; do GLAVEN_MACHINE=" + Quote(root) +
                       " glaven-machine path 'C:\\WINDOWS' >/dev/null || echo failed & done; "
                       "wait\"";
  std::string out;
  ASSERT_EQ(RunCommand(script, &out), 0);
  EXPECT_EQ(out, "");
  EXPECT_TRUE(fs::is_regular_file(root + "/settings.conf"));
  // Looks in the folder that holds "raced", not inside the image: an entry there with a leading
  // dot counts as a leftover.
  for (const auto& entry : fs::directory_iterator(machine.dir()))
    EXPECT_NE(entry.path().filename().string()[0], '.') << entry.path();  // no half images
}

TEST(GlavenMachine, PathMapsWindowsPathsIntoTheImage) {
  TempMachine machine;
  // Gives the mapping a folder with its own spelling to find. Parts that exist take the spelling
  // on disk, so "vorantis" becomes "Vorantis", while "Q7\a.exe" does not exist and keeps the
  // spelling typed.
  fs::create_directories(machine.root() + "/drive_c/Program Files/Vorantis");
  struct Case {
    const char* windows;
    std::string host;
  } cases[] = {
      {"c:\\program files\\X", machine.root() + "/drive_c/Program Files/X"},
      {"C:\\PROGRAM FILES\\vorantis\\Q7\\a.exe",
       machine.root() + "/drive_c/Program Files/Vorantis/Q7/a.exe"},
      {"Z:\\etc\\hostname", "/etc/hostname"},
  };
  for (const Case& k : cases) {
    std::string out;
    EXPECT_EQ(RunCommand("glaven-machine path " + Quote(k.windows), &out), 0) << out;
    EXPECT_EQ(out, k.host + "\n");
  }
}

TEST(GlavenMachine, SetChangesWhatInfoReportsAndThePlatformSees) {
  TempMachine machine;
  std::string out;
  for (const char* command :
       {"set os 5.2", "set admin no", "set shutdown-privilege no",
        "set folder CSIDL_PROGRAM_FILES 'D:\\Apps\\'", "set folder csidl_system none"})
    ASSERT_EQ(RunCommand(std::string("glaven-machine ") + command, &out), 0) << command << out;
  ASSERT_EQ(RunCommand("glaven-machine info", &out), 0) << out;
  auto info = ParseInfo(out);
  EXPECT_EQ(info["os"], "5.2");
  EXPECT_EQ(info["version"], "Windows Server 2003 5.2.3790 Service Pack 2");
  EXPECT_EQ(info["administrator"], "no");
  EXPECT_EQ(info["shutdown privilege"], "no");
  EXPECT_EQ(info["CSIDL_PROGRAM_FILES"], "D:\\Apps");
  EXPECT_EQ(info["CSIDL_SYSTEM"], "none");

  ASSERT_EQ(RunCommand("glaven-machine set os unavailable", &out), 0) << out;
  ASSERT_EQ(RunCommand("glaven-machine info", &out), 0);
  EXPECT_EQ(ParseInfo(out)["version"], "unavailable");
}

TEST(GlavenMachine, BadInputGetsAClearErrorAndChangesNothing) {
  TempMachine machine;
  const std::string settings = machine.root() + "/settings.conf";
  // Kept so that the file can be compared byte for byte once all the bad commands have run.
  const std::string before = ReadTextFile(settings);
  const std::string file = machine.dir() + "/plain-file";
  WriteTextFile(file, "x");
  struct Case {
    std::string command;
    std::string message;  // part of what the user reads
  } cases[] = {
      {"frobnicate", "unknown command \"frobnicate\""},
      {"", "usage: glaven-machine COMMAND"},
      {"set colour blue", "unknown setting \"colour\""},
      {"set os 4", "bad value \"4\" for os"},
      {"set admin maybe", "bad value \"maybe\" for admin"},
      {"set folder CSIDL_FONTS 'C:\\Fonts'", "unknown special folder \"CSIDL_FONTS\""},
      {"set folder CSIDL_SYSTEM relative", "is not a Windows folder path"},
      {"set os", "needs a NAME and a VALUE"},
      {"path 'D:\\x'", "the drive D: is not in the drive table"},
      {"path '\\\\server\\share'", "network and device paths"},
      {"path relative\\x", "is not a Windows path"},
      {"info extra", "unexpected argument \"extra\""},
      {"init", "a machine image already exists at " + machine.root()},
      {"init --os 9.x --force", "unknown os \"9.x\""},
      {"init --bogus", "unknown argument \"--bogus\""},
  };
  // Exit code 2 is kUsageError. The "init --os 9.x --force" case matters most for order: the
  // version has to be rejected before --force removes the existing image.
  for (const Case& k : cases) {
    std::string out;
    EXPECT_EQ(RunCommand("glaven-machine " + k.command, &out), 2) << k.command;
    EXPECT_NE(out.find(k.message), std::string::npos) << k.command << "\n" << out;
  }
  EXPECT_EQ(ReadTextFile(settings), before);

  std::string out;
  // An image path that names a plain file is refused with the same exit code, and the file must
  // keep its content.
  EXPECT_EQ(RunCommand("GLAVEN_MACHINE=" + Quote(file) + " glaven-machine info", &out), 2);
  EXPECT_NE(out.find(file + ": it is a file, not a folder"), std::string::npos) << out;
  EXPECT_EQ(ReadTextFile(file), "x");
}

TEST(GlavenMachine, InitForceWritesAFreshImage) {
  TempMachine machine;
  WriteTextFile(machine.root() + "/drive_c/old.txt", "old");
  std::string out;
  ASSERT_EQ(RunCommand("glaven-machine set admin no", &out), 0) << out;
  // A forced init has to drop both kinds of state prepared above: the file on drive C and the
  // admin setting, which returns to yes.
  ASSERT_EQ(RunCommand("glaven-machine init --os 6.1 --force", &out), 0) << out;
  EXPECT_FALSE(fs::exists(machine.root() + "/drive_c/old.txt"));
  ASSERT_EQ(RunCommand("glaven-machine info", &out), 0);
  auto info = ParseInfo(out);
  EXPECT_EQ(info["os"], "6.1");
  EXPECT_EQ(info["administrator"], "yes");
}

TEST(GlavenMachine, EveryCommandHasHelp) {
  TempMachine machine;
  std::string out;
  ASSERT_EQ(RunCommand("glaven-machine --help", &out), 0);
  // The newline and two spaces before the name match the command list of the usage text, so a
  // mention elsewhere in a sentence does not count.
  for (const char* command : {"init", "info", "set", "path", "reg", "reboot", "device"})
    EXPECT_NE(out.find(std::string("\n  ") + command + " "), std::string::npos) << command;
  for (const char* command : {"init", "info", "set", "path"}) {
    EXPECT_EQ(RunCommand(std::string("glaven-machine ") + command + " --help", &out), 0);
    EXPECT_NE(out.find(std::string("usage: glaven-machine ") + command), std::string::npos)
        << out;
  }
}
