/*
 * Starts a program in a process group of its own and follows it with waitpid until it stops, ends
 * or is killed. A status_ of zero or more means that the program has been reaped; the methods look
 * at it before they wait, since a child can be reaped only once. WaitForLines takes the lines of a
 * file as the measure of how far the program has come.
 */
#include "testing/watched_program.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/inotify.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>

extern char** environ;

namespace testing_support {

namespace {

// Exit status 3 gives 3, an end by signal 9 gives 137: never negative, so status_ >= 0 can stand
// for "ended".
int StatusOf(int raw) { return WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw); }

}  // namespace

// Counts CRLF pairs, so a row still being written is left out: "a\r\nb" gives 1. A file that
// cannot be opened gives 0.
size_t CountLines(const std::string& hostFile) {
  std::ifstream in(hostFile, std::ios::binary);
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  size_t lines = 0;
  for (size_t at = 0; (at = text.find("\r\n", at)) != std::string::npos; at += 2) ++lines;
  return lines;
}

WatchedProgram::WatchedProgram(const std::vector<std::string>& args,
                               const std::string& outputFile,
                               const std::vector<std::string>& env) {
  std::vector<std::string> entries = env;
  for (char** entry = environ; *entry; ++entry) {
    const std::string text = *entry;
    const std::string name = text.substr(0, text.find('='));
    bool replaced = false;
    for (const std::string& added : env) replaced = replaced || added.rfind(name + "=", 0) == 0;
    if (!replaced) entries.push_back(text);
  }
  std::vector<char*> envp;
  // These pointers lead into the strings of entries, which must not change until the program is
  // started.
  for (const std::string& entry : entries) envp.push_back(const_cast<char*>(entry.c_str()));
  envp.push_back(nullptr);
  std::vector<char*> argv;
  for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // Descriptor 1 must be on the file before it is copied to 2; both then share one file offset.
  posix_spawn_file_actions_addopen(&actions, 1, outputFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                   0644);
  posix_spawn_file_actions_adddup2(&actions, 1, 2);
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
  // Group 0 gives the child a group numbered by its own pid, which Kill() addresses as -pid_.
  posix_spawnattr_setpgroup(&attributes, 0);
  pid_t pid = -1;
  const int error = posix_spawn(&pid, argv[0], &actions, &attributes, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);
  if (error != 0) throw std::runtime_error("cannot start " + args[0]);
  pid_ = pid;
}

WatchedProgram::~WatchedProgram() {
  if (pid_ > 0 && !Ended()) Kill();
}

bool WatchedProgram::Ended() {
  if (status_ >= 0) return true;
  int raw = 0;
  if (waitpid(pid_, &raw, WNOHANG) != pid_) return false;
  status_ = StatusOf(raw);
  return true;
}

bool WatchedProgram::WaitForLines(const std::string& hostFile, size_t lines) {
  // The watch stands before the first count, so a row written between a count and the poll still
  // wakes the poll.
  const int watch = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  const std::string folder = std::filesystem::path(hostFile).parent_path().string();
  if (watch < 0 || inotify_add_watch(watch, folder.c_str(), IN_MODIFY | IN_CREATE) < 0)
    throw std::runtime_error("cannot watch " + folder);
  bool reached = false;
  // A run of the setup takes well under a second: ten without a change is a hang.
  for (int quiet = 0; quiet < 500;) {
    if (CountLines(hostFile) >= lines) {
      // A program that wrote the lines but has already ended gives false.
      reached = !Ended();
      break;
    }
    if (Ended()) break;
    pollfd ready{watch, POLLIN, 0};
    if (poll(&ready, 1, 20) > 0) {
      char buffer[4096];
      while (read(watch, buffer, sizeof buffer) > 0) {
      }
      quiet = 0;
    } else {
      // Only a poll that runs out its 20 ms counts: 500 in a row make ten seconds.
      ++quiet;
    }
  }
  close(watch);
  return reached;
}

bool WatchedProgram::WaitUntilStopped() {
  if (status_ >= 0) return false;
  int raw = 0;
  while (waitpid(pid_, &raw, WUNTRACED) < 0) {
    if (errno != EINTR) return false;
  }
  if (WIFSTOPPED(raw)) return true;
  status_ = StatusOf(raw);
  return false;
}

// The whole group at once: what the program started goes with it.
void WatchedProgram::Kill() {
  // Once the program is reaped its number may be given out again, so no signal is sent then.
  if (status_ < 0) kill(-pid_, SIGKILL);
  Wait();
}

int WatchedProgram::Wait() {
  if (status_ >= 0) return status_;
  int raw = 0;
  while (waitpid(pid_, &raw, 0) < 0 && errno == EINTR) {
  }
  status_ = StatusOf(raw);
  return status_;
}

}  // namespace testing_support
