#pragma once
// Processes started from Windows command lines.
#include <functional>
#include <string>
#include <vector>

#include "platform/errors.h"

namespace platform {

// CommandLineToArgvW.
std::vector<std::string> SplitCommandLine(const std::string& commandLine);
// The command-line token for an argument, quoted when it holds blanks or quotes.
std::string QuoteArgument(const std::string& argument);

class Process {
 public:
  Process() = default;
  Process(const Process&) = delete;
  Process& operator=(const Process&) = delete;
  Process(Process&& other) noexcept;
  Process& operator=(Process&& other) noexcept;
  ~Process();  // closes the handle; the process goes on

  // CreateProcess with no application name: the first token names the program (a Windows or
  // host path; a missing extension tries ".exe" as Windows does). The child inherits the
  // environment, GLAVEN_MACHINE included. A command line of 260 characters or more fails
  // (ERROR_FILENAME_EXCED_RANGE), it is never cut.
  bool Start(const std::string& commandLine);
  // Start in a new, hidden console (CREATE_NEW_CONSOLE with SW_HIDE): nothing the program reads
  // or prints reaches this process's console. Here its standard streams are /dev/null.
  bool StartHidden(const std::string& commandLine);
  // Waits without limit.
  bool Wait();
  // Waits without limit, calling whileWaiting whenever the thread's windows have messages
  // (Windows) or every few milliseconds (here), so that a window can paint meanwhile. It runs on
  // the waiting thread and must not block.
  bool Wait(const std::function<void()>& whileWaiting);
  // Exit code after Wait (a crash gives 0xC0000005-like codes: 0xC0000000 | signal);
  // STILL_ACTIVE (259) while the process runs.
  bool GetExitCode(DWORD& code) const;

 private:
  bool StartWith(const std::string& commandLine, bool hidden);

  int pid_ = -1;
  mutable bool exited_ = false;  // GetExitCode notices the end of the process
  mutable DWORD exitCode_ = 0;
};

}  // namespace platform
