#include "platform/arguments.h"
#include "platform/process.h"

#include <cerrno>
#include <cstdlib>
#include <string>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/pidfd.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/machine.h"
#include "platform/paths.h"
#include "platform/common/command_line.h"
#include "platform/posix/descriptor_io.h"
#include "platform/posix/errno_map.h"
#include "platform/special_folders.h"
#include "platform/text.h"

// Has to stand outside the namespace, or it would name a different variable than the C library's.
extern char** environ;

namespace platform {

std::vector<std::string> GetProcessArguments() {
  std::vector<std::string> all;
  const int fd = ::open("/proc/self/cmdline", O_RDONLY | O_CLOEXEC);
  std::string bytes;
  if (fd >= 0) {
    posix::ReadToEnd(fd, bytes);
    ::close(fd);
  }
  for (size_t start = 0; start < bytes.size();) {
    const size_t end = bytes.find('\0', start);
    all.push_back(bytes.substr(start, end == std::string::npos ? std::string::npos : end - start));
    if (end == std::string::npos) break;
    start = end + 1;
  }
  if (!all.empty()) all.erase(all.begin());
  return all;
}

namespace {

// Cannot be confused with a real result from ExitCodeOf: normal exits give 0 to 255, and the rest
// start at 0xC0000000.
constexpr DWORD STILL_ACTIVE = 259;

bool IsBlank(char c) { return c == ' ' || c == '\t'; }
bool IsSeparator(char c) { return c == '\\' || c == '/'; }

// stat follows links, so a link to a program counts, while a folder of the right name does not.
bool IsRegularFile(const std::string& hostPath) {
  struct stat st;
  return ::stat(hostPath.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// Looks for a dot after the last separator or colon, so "C:\a.b\tool" has no extension although
// its folder has a dot.
bool HasExtension(const std::string& path) {
  size_t start = path.find_last_of("\\/:");
  start = start == std::string::npos ? 0 : start + 1;
  return path.find('.', start) != std::string::npos;
}

// The separator follows the folder's form: "C:\WINDOWS" gets "\", "/usr/bin" gets "/". An empty
// folder, as GetCurrentDirectory gives on failure, leaves the name alone.
std::string Join(const std::string& folder, const std::string& name) {
  if (folder.empty() || IsSeparator(folder.back())) return folder + name;
  const bool windowsForm = folder.size() >= 2 && folder[1] == ':';
  return folder + (windowsForm ? "\\" : "/") + name;
}

// The path as written, else with ".exe" when it has no extension (as Windows appends it).
bool ResolveFile(const std::string& path, std::string& hostPath, DWORD& error) {
  std::vector<std::string> candidates{path};
  if (!HasExtension(path)) candidates.push_back(path + ".exe");
  for (const std::string& candidate : candidates) {
    std::string host;
    if (!TranslatePath(candidate, host)) {
      // Set when a path cannot be translated. A path that translates but has no file behind it
      // leaves error as it was, so the caller's starting value stands for "not found".
      error = GetLastError();
      continue;
    }
    if (IsRegularFile(host)) {
      hostPath = host;
      return true;
    }
  }
  return false;
}

// CreateProcess's search for a name without a folder: the program's own folder, the current
// folder, the system folder, the Windows folder, then PATH.
std::vector<std::string> SearchFolders() {
  std::vector<std::string> folders;
  std::string own;
  if (GetModuleHostPath(own)) {
    size_t slash = own.rfind('/');
    // Keeps the slash, so that a program directly in the root gives "/" and not an empty folder.
    if (slash != std::string::npos) folders.push_back(own.substr(0, slash + 1));
  }
  folders.push_back(GetCurrentDirectory());
  std::string folder;
  if (SHGetSpecialFolderPath(CSIDL_SYSTEM, folder)) folders.push_back(folder);
  if (SHGetSpecialFolderPath(CSIDL_WINDOWS, folder)) folders.push_back(folder);
  if (const char* path = std::getenv("PATH")) {
    std::string list = path;
    size_t start = 0;
    while (start <= list.size()) {
      size_t end = list.find(':', start);
      if (end == std::string::npos) end = list.size();
      // Skips empty entries: "/usr/bin::/bin" adds two folders.
      if (end > start) folders.push_back(list.substr(start, end - start));
      start = end + 1;
    }
  }
  return folders;
}

bool FindProgram(const std::string& name, std::string& hostPath, DWORD& error) {
  if (name.empty()) return false;
  // A name with a separator or a colon already says where it is, so the folders are not searched.
  if (name.find_first_of("\\/:") != std::string::npos) return ResolveFile(name, hostPath, error);
  for (const std::string& folder : SearchFolders())
    if (ResolveFile(Join(folder, name), hostPath, error)) return true;
  return false;
}

// The program and where its arguments begin. An unquoted name with blanks is tried at each
// blank in turn, shortest first, as CreateProcess does ("C:\Program Files\A\b.exe" unquoted).
bool LocateProgram(const std::string& commandLine, std::string& hostPath, size_t& argsStart) {
  DWORD error = ERROR_FILE_NOT_FOUND;
  if (!commandLine.empty() && commandLine[0] == '"') {
    std::string program;
    // Quotes mark the end of the name, so a single candidate is tried and blanks inside it do not
    // split it.
    argsStart = common::SplitProgramToken(commandLine, program);
    if (FindProgram(program, hostPath, error)) return true;
    return posix::Fail(error);
  }
  // For C:\Program Files\A\b.exe x, the first try ends at 10 with "C:\Program", also with ".exe"
  // added. The next ends at 24 with the full name, and the arguments begin there. A shorter match
  // wins over a longer one.
  for (size_t end = 1; end <= commandLine.size(); ++end) {
    if (end < commandLine.size() && !IsBlank(commandLine[end])) continue;
    // In a run of blanks, the cut after the first one has already been tried.
    if (IsBlank(commandLine[end - 1])) continue;
    if (FindProgram(commandLine.substr(0, end), hostPath, error)) {
      argsStart = end;
      return true;
    }
  }
  return posix::Fail(error);
}

// The caller's environment, with GLAVEN_MACHINE naming the image this process uses.
std::vector<std::string> ChildEnvironment() {
  static const std::string kMachine = "GLAVEN_MACHINE=";
  std::vector<std::string> env;
  // An inherited entry for the image is dropped and a new one added at the end, so the child finds
  // exactly one. The "=" in the compared text keeps variables whose names are merely longer.
  for (char** e = environ; e && *e; ++e) {
    std::string entry = *e;
    if (entry.compare(0, kMachine.size(), kMachine) != 0) env.push_back(std::move(entry));
  }
  env.push_back(kMachine + MachineRoot());
  return env;
}

// The pointers lead into the strings themselves, so the vector passed in must stay alive and
// unchanged while they are used. The closing null marks the end for posix_spawn.
std::vector<char*> Pointers(std::vector<std::string>& strings) {
  std::vector<char*> out;
  for (std::string& s : strings) out.push_back(s.data());
  out.push_back(nullptr);
  return out;
}

// An exit with 3 gives 3; an end by signal 9 gives 0xC0000009, so the two kinds never overlap.
DWORD ExitCodeOf(int status) {
  if (WIFEXITED(status)) return static_cast<DWORD>(WEXITSTATUS(status));
  if (WIFSIGNALED(status)) return 0xC0000000u | static_cast<DWORD>(WTERMSIG(status));
  return 0xC0000000u;
}

}  // namespace

Process::Process(Process&& other) noexcept
    : pid_(other.pid_), exited_(other.exited_), exitCode_(other.exitCode_) {
  // The child now belongs to the new object; without this the old one's destructor could reap it
  // too.
  other.pid_ = -1;
  other.exited_ = false;
}

Process& Process::operator=(Process&& other) noexcept {
  // Assigning an object to itself would otherwise end with pid_ at -1 and lose the child.
  if (this != &other) {
    // Collects the child held so far if it has ended, without waiting for one that still runs.
    if (pid_ > 0 && !exited_) ::waitpid(pid_, nullptr, WNOHANG);
    pid_ = other.pid_;
    exited_ = other.exited_;
    exitCode_ = other.exitCode_;
    other.pid_ = -1;
    other.exited_ = false;
  }
  return *this;
}

Process::~Process() {
  // Reap a child that has already ended; a running one goes on.
  if (pid_ > 0 && !exited_) ::waitpid(pid_, nullptr, WNOHANG);
}

bool Process::Start(const std::string& commandLine) { return StartWith(commandLine, false); }

bool Process::StartHidden(const std::string& commandLine) { return StartWith(commandLine, true); }

bool Process::StartWith(const std::string& commandLine, bool hidden) {
  // pid_ stays set after the child ends, so an object serves one child unless it is moved from.
  if (pid_ > 0) return posix::Fail(ERROR_INVALID_HANDLE);
  // Counts the whole command line, arguments included, in UTF-16 units; 259 is the most that
  // passes.
  if (Utf16Length(commandLine) >= MAX_PATH) return posix::Fail(ERROR_FILENAME_EXCED_RANGE);
  if (commandLine.empty()) return posix::Fail(ERROR_INVALID_PARAMETER);

  std::string program;
  size_t argsStart = 0;
  if (!LocateProgram(commandLine, program, argsStart)) return false;

  // The first argument is the host path that was found, not the name as typed.
  std::vector<std::string> args{program};
  for (std::string& arg : common::SplitArguments(commandLine.substr(argsStart)))
    args.push_back(std::move(arg));
  std::vector<std::string> env = ChildEnvironment();
  // args and env must not change from here until the spawn, as argv and envp point into them.
  std::vector<char*> argv = Pointers(args);
  std::vector<char*> envp = Pointers(env);

  // No handle inheritance: only the standard streams reach the child.
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // Closes descriptors from 3 upward in the child, whether or not they were opened with O_CLOEXEC.
  posix_spawn_file_actions_addclosefrom_np(&actions, 3);
  // A hidden child reads end of file at once and its output is dropped, so nothing reaches the
  // caller's terminal through the standard streams.
  if (hidden) {
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  }
  pid_t pid = -1;
  // posix_spawn returns its error number directly, so rc is converted here instead of errno. The
  // path is used as it is, with no further PATH search.
  const int rc = ::posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) return posix::Fail(posix::Win32FromErrno(rc));
  pid_ = pid;
  exited_ = false;
  exitCode_ = 0;
  return true;
}

bool Process::Wait() {
  if (pid_ <= 0) return posix::Fail(ERROR_INVALID_HANDLE);
  // The status was already collected, and a second waitpid would find no such child.
  if (exited_) return true;
  int status = 0;
  if (posix::RetryOnInterrupt([&] { return ::waitpid(pid_, &status, 0); }) < 0) return posix::FailFromErrno();
  exited_ = true;
  exitCode_ = ExitCodeOf(status);
  return true;
}

bool Process::Wait(const std::function<void()>& whileWaiting) {
  if (!whileWaiting) return Wait();
  if (pid_ <= 0) return posix::Fail(ERROR_INVALID_HANDLE);
  // No window message wakes a wait here: the window gets its turn every few milliseconds, and
  // the process's end (its pidfd turning readable) ends the wait at once.
  constexpr int kTurnMs = 15;
  const int ended = ::pidfd_open(pid_, 0);
  pollfd watch{ended, POLLIN, 0};
  while (!exited_) {
    int status = 0;
    const pid_t rc = posix::RetryOnInterrupt([&] { return ::waitpid(pid_, &status, WNOHANG); });
    if (rc < 0) {
      const bool ok = posix::FailFromErrno();
      if (ended >= 0) ::close(ended);
      return ok;
    }
    if (rc == pid_) {
      exited_ = true;
      exitCode_ = ExitCodeOf(status);
      break;
    }
    whileWaiting();
    // Without a pidfd (an old kernel) this is a plain pause of one turn.
    ::poll(ended >= 0 ? &watch : nullptr, ended >= 0 ? 1 : 0, kTurnMs);
  }
  if (ended >= 0) ::close(ended);
  return true;
}

bool Process::GetExitCode(DWORD& code) const {
  if (pid_ <= 0) return posix::Fail(ERROR_INVALID_HANDLE);
  if (!exited_) {
    // Like GetExitCodeProcess: STILL_ACTIVE until the process has ended.
    int status = 0;
    // WNOHANG returns at once, giving 0 while the child runs and its id when it has ended. In that
    // case the status is used up, so it is stored even though this method is const.
    pid_t rc = ::waitpid(pid_, &status, WNOHANG);
    if (rc == pid_) {
      exited_ = true;
      exitCode_ = ExitCodeOf(status);
    } else {
      code = STILL_ACTIVE;
      return true;
    }
  }
  code = exitCode_;
  return true;
}

}  // namespace platform
