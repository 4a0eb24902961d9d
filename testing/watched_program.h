#pragma once
// A program started by a test in a process group of its own, so that the test can kill it, and
// every program it started, at a point of its progress: once a file holds so many lines.
#include <string>
#include <vector>

namespace testing_support {

class WatchedProgram {
 public:
  // args[0] is the program's path; its output goes to outputFile. The environment is the
  // test's own, with the "NAME=value" entries of env added (or put in place of the test's).
  WatchedProgram(const std::vector<std::string>& args, const std::string& outputFile,
                 const std::vector<std::string>& env = {});
  ~WatchedProgram();  // kills what still runs
  WatchedProgram(const WatchedProgram&) = delete;
  WatchedProgram& operator=(const WatchedProgram&) = delete;

  // Waits until hostFile holds at least lines lines ending in CR LF; false when the program
  // ended first (or nothing happened for a long while).
  bool WaitForLines(const std::string& hostFile, size_t lines);
  // Waits until the program stops itself (SIGSTOP); false when it ended instead.
  bool WaitUntilStopped();
  // SIGKILL to the whole group, and waits for the program.
  void Kill();
  // Waits for the program to end: its exit status, 128 + the signal when a signal ended it.
  int Wait();

 private:
  bool Ended();  // reaps without waiting

  int pid_ = -1;
  int status_ = -1;
};

// Lines ending in CR LF in the file (0 when it is missing).
size_t CountLines(const std::string& hostFile);

}  // namespace testing_support
