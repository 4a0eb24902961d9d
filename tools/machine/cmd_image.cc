// glaven-machine init, info, set, path.
#include <cstdio>
#include <string>

#include <fmt/format.h>

#include "platform/errors.h"
#include "platform/machine.h"
#include "platform/paths.h"
#include "platform/text.h"
#include "tools/machine/commands.h"

namespace {


// Prints the message on standard error and returns the exit status, so that callers can write
// return Failure(...). The status is kUsageError for failures of the image too.
int Failure(const char* command, const std::string& message) {
  fmt::print(stderr, "glaven-machine {}: {}\n", command, message);
  return kUsageError;
}

constexpr const char* kInitUsage =
    "glaven-machine init [--os X.Y] [--force]\n"
    "  Writes a fresh Windows image at $GLAVEN_MACHINE (or the default place).\n"
    "  --os     5.0, 5.1 (default), 5.2, 6.1 or another MAJOR.MINOR, win9x, win31, unavailable\n"
    "  --force  replace an existing image (everything in it is lost)\n";

constexpr const char* kInfoUsage =
    "glaven-machine info\n"
    "  Prints the image's settings, one \"name: value\" per line: image, os, version, platform,\n"
    "  user, administrator, shutdown privilege, boots, the drive table and every special folder.\n";

constexpr const char* kSetUsage =
    "glaven-machine set NAME VALUE\n"
    "  os VERSION                 5.0, 5.1, 5.2, 6.1 or another MAJOR.MINOR, win9x, win31,\n"
    "                             unavailable (GetVersionEx fails)\n"
    "  admin yes|no               whether the user is an administrator\n"
    "  shutdown-privilege yes|no  whether the user may restart the computer\n"
    "  folder CSIDL_NAME PATH     where a special folder lies (a Windows path), none to\n"
    "                             remove it, default to go back to Windows' own\n";

constexpr const char* kPathUsage =
    "glaven-machine path WINDOWS_PATH\n"
    "  Prints the host path that a Windows path (C:\\... is the image's drive_c, Z:\\... the\n"
    "  host's /) maps to; each component matches without regard to letter case.\n";

// Changes only a to z, whatever the locale is, so the bytes of UTF-8 sequences stay untouched.
std::string UpperAscii(std::string text) {
  for (char& c : text)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return text;
}

}  // namespace

// All arguments are parsed before the disk is touched, so a misspelt option leaves an existing
// image alone. If --os is repeated, the last one counts.
int RunInit(const Args& args) {
  if (WantsHelp(args)) {
    fmt::print("usage: {}", kInitUsage);
    return 0;
  }
  std::string os = "5.1";
  bool force = false;
  for (size_t i = 0; i < args.size(); ++i) {
    if (args[i] == "--force") {
      force = true;
    } else if (args[i] == "--os") {
      // Keeps args[++i] inside the vector when --os is the last word.
      if (i + 1 >= args.size()) return Usage("init", "--os needs a version", kInitUsage);
      // The increment consumes the version, which the loop would otherwise refuse as an unknown
      // argument.
      os = args[++i];
    } else {
      return Usage("init", fmt::format("unknown argument \"{}\"", args[i]), kInitUsage);
    }
  }
  std::string root = platform::DefaultMachineRoot();
  std::string error;
  // The version text is not checked here; InitMachine reports a problem through error.
  if (!platform::InitMachine(root, os, force, error)) return Failure("init", error);
  // Selected before the message below asks for MachineRoot().
  platform::SelectMachine(root);
  fmt::print("created a fresh machine image at {} (os {})\n", platform::MachineRoot(), os);
  return 0;
}

int RunInfo(const Args& args) {
  if (WantsHelp(args)) {
    fmt::print("usage: {}", kInfoUsage);
    return 0;
  }
  if (!args.empty())
    return Usage("info", fmt::format("unexpected argument \"{}\"", args[0]), kInfoUsage);
  std::string error;
  // The listing starts only once the image is known to be there; otherwise the error is the sole
  // output.
  if (!platform::EnsureMachine(error)) return Failure("info", error);
  for (const auto& line : platform::DescribeMachine())
    fmt::print("{}: {}\n", line.first, line.second);
  return 0;
}

// Turns the words into one setting name and one value, and leaves judging both to
// SetMachineSetting.
int RunSet(const Args& args) {
  if (WantsHelp(args)) {
    fmt::print("usage: {}", kSetUsage);
    return 0;
  }
  std::string name, value;
  if (!args.empty() && args[0] == "folder") {
    if (args.size() != 3)
      return Usage("set", "folder needs a CSIDL_NAME and a PATH (or none)", kSetUsage);
    // A folder setting travels as one name with a space in it: "folder csidl_personal C:\Docs"
    // becomes the name "folder CSIDL_PERSONAL" and the value "C:\Docs".
    name = "folder " + UpperAscii(args[1]);
    value = args[2];
  } else {
    // Other names and values are passed on as typed, without a change of case.
    if (args.size() != 2) return Usage("set", "needs a NAME and a VALUE", kSetUsage);
    name = args[0];
    value = args[1];
  }
  std::string error;
  if (!platform::EnsureMachine(error)) return Failure("set", error);
  if (!platform::SetMachineSetting(name, value, error)) return Failure("set", error);
  return 0;
}

// Only the host path goes to standard output and errors go to standard error, so a script can
// capture the result.
int RunPath(const Args& args) {
  if (WantsHelp(args)) {
    fmt::print("usage: {}", kPathUsage);
    return 0;
  }
  if (args.size() != 1) return Usage("path", "needs one WINDOWS_PATH", kPathUsage);
  const std::string& path = args[0];
  // Two leading separators, in either style or mixed, mark a network or device path. Such a path
  // is let through here so that the error from TranslatePath can select the more exact message
  // below.
  bool network = path.size() >= 2 && (path[0] == '\\' || path[0] == '/') &&
                 (path[1] == '\\' || path[1] == '/');
  // Only the colon is looked at; whether the drive exists is left to TranslatePath.
  bool drive = path.size() >= 2 && path[1] == ':';
  if (!drive && !network)
    return Failure("path", fmt::format("\"{}\" is not a Windows path (X:\\...)", path));
  std::string error;
  if (!platform::EnsureMachine(error)) return Failure("path", error);
  std::string host;
  if (!platform::TranslatePath(path, host)) {
    // The error code is read right after the failed translation, before another platform call
    // could replace it.
    switch (platform::GetLastError()) {
      case platform::ERROR_BAD_PATHNAME:
        return Failure("path", fmt::format("{}: network and device paths lead outside the image",
                                           path));
      case platform::ERROR_FILENAME_EXCED_RANGE:
        // MAX_PATH includes the terminating null, hence one less in the message.
        return Failure("path", fmt::format("{}: longer than the {} characters of a Windows path",
                                           path, platform::MAX_PATH - 1));
      default:
        // The first two characters are the drive, "D:" for "D:\x"; the checks above ensure that
        // there are two.
        return Failure("path", fmt::format("{}: the drive {} is not in the drive table (C: is "
                                           "the image's drive_c, Z: the host's /)",
                                           path, path.substr(0, 2)));
    }
  }
  fmt::print("{}\n", host);
  return 0;
}
