// glaven-pack: builds, signs, lists, verifies and extracts installer packages, and makes keys.
#include <cstdio>
#include <cstring>
#include <string>

#include "tools/pack/commands.h"

namespace {

// Printed on standard output when help is asked for, and on standard error after a mistake, so a
// pipe gets it only on request.
const char kUsage[] =
    "usage: glaven-pack COMMAND [ARGS]\n"
    "\n"
    "  build CONFIG_FOLDER --output FILE [--sign-cleanup] [--stub PROGRAM]\n"
    "                          build a signed installer from a builder configuration folder\n"
    "  sign EXE --key-folder DIR\n"
    "                          sign a program in place (an empty package)\n"
    "  list FILE               print the trailer and the records of a package\n"
    "  verify FILE [--public-key DIR]\n"
    "                          check the signature over the program part\n"
    "  keygen DIR [--bits N] [--force]\n"
    "                          write a new key pair as DIR/private_key and DIR/public_key\n"
    "  extract FILE DIR        write the records meant for the machine image's system under DIR\n"
    "\n"
    "FILE and DIR may be host paths or Windows paths of the machine image ($GLAVEN_MACHINE).\n"
    "'glaven-pack COMMAND --help' tells more about one command.\n";

}  // namespace

// Looks at every word, so help wins wherever it stands, even in the place of an option's value:
// "verify a --public-key --help" prints the help of verify.
bool WantsHelp(const Args& args) {
  for (const std::string& arg : args)
    if (arg == "--help" || arg == "-h") return true;
  return false;
}

// Picks the command by its exact name; what the command returns is the exit code of the process.
// Nothing is caught here, so a command has to turn its own exceptions into an exit code, as list
// and verify do with CInstallException.
int main(int argc, char** argv) {
  if (argc < 2) {
    std::fputs(kUsage, stderr);
    return kExitUsage;
  }
  std::string command = argv[1];
  if (command == "--help" || command == "-h" || command == "help") {
    std::fputs(kUsage, stdout);
    return kExitOk;
  }
  // argc is at least 2 here, so the range is valid; for "list" alone it is empty, and the command
  // itself reports the missing file.
  Args args(argv + 2, argv + argc);
  if (command == "list") return RunList(args);
  if (command == "verify") return RunVerify(args);
  if (command == "keygen") return RunKeygen(args);
  if (command == "extract") return RunExtract(args);
  if (command == "build") return RunBuild(args);
  if (command == "sign") return RunSign(args);
  std::fprintf(stderr, "glaven-pack: unknown command '%s'\n\n%s", command.c_str(), kUsage);
  return kExitUsage;
}
