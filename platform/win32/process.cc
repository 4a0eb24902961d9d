// Processes over CreateProcess. The process handle sits in the int member (kernel handles carry
// 32 significant bits); the exit code is asked of the handle.
#include "platform/arguments.h"
#include "platform/process.h"

#include <utility>

#include "platform/common/command_line.h"
#include "platform/paths.h"
#include "platform/text.h"
#include "platform/win32/handle_slot.h"
#include "platform/win32/test_root.h"
#include "platform/win32/wide.h"
#include "platform/win32/win32_api.h"

namespace platform {

std::vector<std::string> GetProcessArguments() {
  std::vector<std::string> all = SplitCommandLine(win32::Narrow(win32api::CommandLine()));
  if (!all.empty()) all.erase(all.begin());
  return all;
}

using win32::Fail;
using win32::H;
using win32::Slot;

namespace {

// Under a test root the program's own path lies in its drive folder; the arguments are the
// program's to read.
std::string SystemCommandLine(const std::string& commandLine) {
  if (!win32::ActiveTestRoot()) return commandLine;
  std::string program;
  const size_t rest = common::SplitProgramToken(commandLine, program);
  const std::string mapped = win32::SystemPath(program);
  if (mapped == program) return commandLine;
  return "\"" + mapped + "\"" + commandLine.substr(rest);
}

}  // namespace

Process::Process(Process&& other) noexcept
    : pid_(std::exchange(other.pid_, -1)), exited_(other.exited_), exitCode_(other.exitCode_) {}

Process& Process::operator=(Process&& other) noexcept {
  if (this != &other) {
    if (pid_ > 0) win32api::CloseAnyHandle(H(pid_));
    pid_ = std::exchange(other.pid_, -1);
    exited_ = other.exited_;
    exitCode_ = other.exitCode_;
  }
  return *this;
}

Process::~Process() {
  if (pid_ > 0) win32api::CloseAnyHandle(H(pid_));
}

bool Process::Start(const std::string& commandLine) { return StartWith(commandLine, false); }

bool Process::StartHidden(const std::string& commandLine) { return StartWith(commandLine, true); }

bool Process::StartWith(const std::string& commandLine, bool hidden) {
  if (pid_ > 0) return Fail(ERROR_INVALID_HANDLE);
  // The same limit as on the image: a long command line fails, it is never cut.
  if (Utf16Length(commandLine) >= MAX_PATH) return Fail(ERROR_FILENAME_EXCED_RANGE);
  if (commandLine.empty()) return Fail(ERROR_INVALID_PARAMETER);
  win32api::Handle h = win32api::ProcessStart(win32::Wide(SystemCommandLine(commandLine)), hidden);
  if (!h) return false;
  pid_ = Slot(h);
  exited_ = false;
  exitCode_ = 0;
  return true;
}

bool Process::Wait() {
  if (pid_ <= 0) return Fail(ERROR_INVALID_HANDLE);
  return win32api::ProcessWait(H(pid_));
}

bool Process::Wait(const std::function<void()>& whileWaiting) {
  if (!whileWaiting) return Wait();
  if (pid_ <= 0) return Fail(ERROR_INVALID_HANDLE);
  return win32api::ProcessWaitWithMessages(H(pid_), whileWaiting);
}

bool Process::GetExitCode(DWORD& code) const {
  if (pid_ <= 0) return Fail(ERROR_INVALID_HANDLE);
  uint32_t value = 0;
  if (!win32api::ProcessExitCode(H(pid_), value)) return false;
  code = value;
  return true;
}

}  // namespace platform
