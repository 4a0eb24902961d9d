// glaven-machine reboot, device.
#include <csignal>
#include <cstdio>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "platform/device.h"
#include "platform/errors.h"
#include "platform/machine.h"
#include "platform/restart.h"
#include "platform/text.h"
#include "tools/machine/commands.h"

namespace {

// The query the product's driver answers with its name and version.
constexpr platform::DWORD kProductQueryCode = 0x0022214B;

constexpr const char* kRebootUsage =
    "glaven-machine reboot\n"
    "  Restarts the image as a boot would: carries out the file moves and deletions recorded in\n"
    "  HKLM\\SYSTEM\\CurrentControlSet\\Control\\Session Manager\\PendingFileRenameOperations in\n"
    "  order, one line per operation, clears the value and counts the boot (\"boot N\").\n"
    "  An operation that fails is reported and the others go on; the exit code is then 1.\n";

constexpr const char* kDeviceUsage =
    "glaven-machine device NAME --answer TEXT [--once]\n"
    "  Serves the control device \\\\.\\NAME of the image until stopped (Ctrl+C, SIGTERM).\n"
    "  The product query (code 0x0022214B) is answered with TEXT as UTF-16 with a NUL, in an\n"
    "  output of the size asked for (cut when TEXT does not fit); other codes fail with\n"
    "  ERROR_INVALID_FUNCTION.\n"
    "  --once  stop after the first request\n";


// The handler does nothing but set this flag, because little else is allowed inside a signal
// handler; volatile sig_atomic_t is the type C++ provides for a value shared between a handler and
// normal code.
volatile std::sig_atomic_t g_stopRequested = 0;

void RequestStop(int) { g_stopRequested = 1; }

// RunDevice owns the one object and passes its address to ServeDevice as an untyped context; both
// callbacks cast it back to Served, so the type passed and the type cast to must change together.
struct Served {
  std::string name;
  std::string answer;
  bool announced = false;
};

// First asked once the device answers: the line tells scripts they may query it now.
bool StopRequested(void* context) {
  auto* served = static_cast<Served*>(context);
  // The flag keeps the line to a single print, however often the callback is asked.
  if (!served->announced) {
    served->announced = true;
    fmt::print("serving \\\\.\\{}\n", served->name);
    // Output to a pipe is buffered in blocks, so without the flush a script waiting for this line
    // would go on waiting.
    std::fflush(stdout);
  }
  return g_stopRequested != 0;
}

std::vector<uint8_t> AnswerProductQuery(platform::DWORD code, const std::vector<uint8_t>&,
                                        platform::DWORD outputSize, void* context) {
  const std::string& text = static_cast<const Served*>(context)->answer;
  if (code != kProductQueryCode) {
    fmt::print("request 0x{:08X}: not a request this device knows\n", code);
    std::fflush(stdout);
    platform::SetLastError(platform::ERROR_INVALID_FUNCTION);
    return {};
  }
  std::vector<uint8_t> output = platform::ToUtf16LeBytes(text, true);
  // Makes the reply exactly outputSize bytes. The answer "hi" is 6 bytes with its NUL: a size of
  // 10 adds four zero bytes, a size of 4 cuts the NUL off.
  output.resize(outputSize, 0);
  fmt::print("request 0x{:08X}: answered \"{}\"\n", code, text);
  std::fflush(stdout);
  return output;
}

}  // namespace

int RunReboot(const Args& args) {
  if (WantsHelp(args)) {
    fmt::print("usage: {}", kRebootUsage);
    return 0;
  }
  if (!args.empty())
    return Usage("reboot", fmt::format("unexpected argument \"{}\"", args[0]), kRebootUsage);

  std::vector<std::string> report;
  std::string error;
  const bool booted = platform::CarryOutRestart(report, error);
  bool allDone = true;
  // The report is printed before booted is looked at, so the operations already carried out are
  // shown even when the restart as a whole fails.
  for (const std::string& line : report) {
    fmt::print("{}\n", line);
    // The exit code hangs on the wording of the report: a line counts as a failure when it begins
    // with "failed to ". If CarryOutRestart words it otherwise, this test must follow.
    if (line.rfind("failed to ", 0) == 0) allDone = false;
  }
  if (!booted) {
    fmt::print(stderr, "glaven-machine reboot: {}\n", error);
    return 1;
  }
  fmt::print("boot {}\n", platform::BootCount());
  return allDone ? 0 : 1;
}

int RunDevice(const Args& args) {
  if (WantsHelp(args)) {
    fmt::print("usage: {}", kDeviceUsage);
    return 0;
  }
  Served served;
  // These references let the parser fill the callback context directly.
  std::string& name = served.name;
  std::string& answer = served.answer;
  bool haveAnswer = false;
  bool once = false;
  for (size_t i = 0; i < args.size(); ++i) {
    if (args[i] == "--answer") {
      if (i + 1 >= args.size()) return Usage("device", "--answer needs a TEXT", kDeviceUsage);
      // Takes the next word as it is, even one that begins with "--". haveAnswer is kept apart
      // from the text so that an empty TEXT still counts as given.
      answer = args[++i];
      haveAnswer = true;
    } else if (args[i] == "--once") {
      once = true;
    } else if (name.empty() && args[i].rfind("--", 0) != 0) {
      name = args[i];
    } else {
      return Usage("device", fmt::format("unexpected argument \"{}\"", args[i]), kDeviceUsage);
    }
  }
  if (name.empty()) return Usage("device", "needs a device NAME", kDeviceUsage);
  if (!haveAnswer) return Usage("device", "needs --answer TEXT", kDeviceUsage);

  std::string error;
  if (!platform::EnsureMachine(error)) {
    fmt::print(stderr, "glaven-machine device: {}\n", error);
    return 1;
  }
  // Installed before serving begins, so that Ctrl+C or SIGTERM sets the flag StopRequested reads
  // instead of ending the process at once.
  std::signal(SIGINT, RequestStop);
  std::signal(SIGTERM, RequestStop);
  if (!platform::ServeDevice(name, AnswerProductQuery, &served, once, error, StopRequested)) {
    fmt::print(stderr, "glaven-machine device: {}\n", error);
    return 1;
  }
  return 0;
}
