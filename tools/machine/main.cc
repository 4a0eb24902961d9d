// glaven-machine: administration of the machine image the Glaven programs run against.
#include <cstdio>
#include <string>

#include <fmt/format.h>

#include "tools/machine/commands.h"

namespace {

// Printed to standard output with exit code 0 when help is asked for, but to standard error with
// kUsageError when no command is given. The end-to-end test expects each command on its own line
// after two spaces.
constexpr const char* kUsage =
    "usage: glaven-machine COMMAND [ARGUMENTS]\n"
    "\n"
    "The image is $GLAVEN_MACHINE, else $XDG_DATA_HOME/glaven/machine, else\n"
    "~/.local/share/glaven/machine; it is created with Windows XP defaults on first use.\n"
    "\n"
    "commands:\n"
    "  init [--os X.Y] [--force]   write a fresh image (--force replaces an existing one)\n"
    "  info                        version, user, rights, boots, drives and special folders\n"
    "  set NAME VALUE              change a setting (os, admin, shutdown-privilege, folder)\n"
    "  path WINDOWS_PATH           the host path a Windows path of the image maps to\n"
    "  reg query|add|delete|export|import ...   the image's registry, as reg.exe speaks it\n"
    "  reboot                      restart the image: pending file operations, boot count\n"
    "  device NAME --answer TEXT   serve the control device \\\\.\\NAME\n"
    "\n"
    "glaven-machine COMMAND --help tells more about one command.\n";

// What run returns becomes the exit code of the process.
struct Command {
  const char* name;
  int (*run)(const Args&);
};

// Names are matched exactly, case included. A new command needs an entry here, a declaration in
// commands.h and a line in kUsage.
const Command kCommands[] = {
    {"init", RunInit}, {"info", RunInfo},     {"set", RunSet},       {"path", RunPath},
    {"reg", RunReg},   {"reboot", RunReboot}, {"device", RunDevice},
};

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    fmt::print(stderr, "{}", kUsage);
    return kUsageError;
  }
  std::string name = argv[1];
  if (name == "--help" || name == "-h" || name == "help") {
    fmt::print("{}", kUsage);
    return 0;
  }
  // argc is at least 2 here, so the range is valid, and empty for a bare command. "glaven-machine
  // set os 5.2" gives the name "set" and the args "os" and "5.2".
  Args args(argv + 2, argv + argc);
  for (const Command& command : kCommands)
    if (name == command.name) return command.run(args);
  fmt::print(stderr, "glaven-machine: unknown command \"{}\" (glaven-machine --help lists them)\n",
             name);
  return kUsageError;
}
