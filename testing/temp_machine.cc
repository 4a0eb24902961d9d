/*
 * Makes a machine image in a temporary folder and points this process and its environment at it.
 * The constructor keeps the earlier GLAVEN_MACHINE and XDG_CACHE_HOME, and the destructor puts
 * them back before it deletes the folder. The programs that RunCommand starts inherit both
 * variables and so work on the same image.
 */
#include "testing/temp_machine.h"

#include <cstdio>
#include <cstdlib>
#include <stdexcept>

#include <sys/wait.h>

#include "platform/machine.h"
#include "platform/paths.h"
#include "testing/temp_folder.h"

namespace testing_support {

TempMachine::TempMachine(const std::string& os) : dir_(MakeTempFolder()), root_(dir_ + "/machine") {
  std::string error;
  if (!platform::InitMachine(root_, os, false, error))
    throw std::runtime_error("cannot create the test machine image: " + error);
  const char* previous = getenv("GLAVEN_MACHINE");
  // Kept apart from the value, so that a variable that was set but empty comes back empty and not
  // unset.
  hadPrevious_ = previous != nullptr;
  if (previous) previous_ = previous;
  platform::SelectMachine(root_);
  setenv("GLAVEN_MACHINE", root_.c_str(), 1);
  // What the tools keep between runs stays with the test, as its image does.
  const char* cache = getenv("XDG_CACHE_HOME");
  hadPreviousCache_ = cache != nullptr;
  if (cache) previousCache_ = cache;
  setenv("XDG_CACHE_HOME", (dir_ + "/cache").c_str(), 1);
}

TempMachine::~TempMachine() {
  // Nothing may go on using the image once it is deleted.
  if (hadPrevious_)
    setenv("GLAVEN_MACHINE", previous_.c_str(), 1);
  else
    unsetenv("GLAVEN_MACHINE");
  if (hadPreviousCache_)
    setenv("XDG_CACHE_HOME", previousCache_.c_str(), 1);
  else
    unsetenv("XDG_CACHE_HOME");
  platform::SelectMachine("");
  RemoveTempFolder(dir_);
}

std::string TempMachine::Host(const std::string& windowsPath) const {
  std::string host;
  if (!platform::TranslatePath(windowsPath, host))
    throw std::runtime_error("path outside the drive table: " + windowsPath);
  return host;
}

std::string ProductStandIn(const std::string& name) {
  return std::string(GLAVEN_SOURCE_DIR) + "/testing/fixtures/product/" + name;
}

void PutOurProgramsOnPath() {
  // Built once, at the first call, so that further calls do not make PATH longer.
  static const std::string path = std::string(GLAVEN_BIN_DIR) + ":" + std::getenv("PATH");
  setenv("PATH", path.c_str(), 1);
}

void SetEnvironment(const std::string& name, const std::string& value) {
  if (value.empty())
    unsetenv(name.c_str());
  else
    setenv(name.c_str(), value.c_str(), 1);
}

// The braces make 2>&1 cover each part of the command, and the newline before the closing one ends
// its last line without a semicolon.
int RunCommand(const std::string& command, std::string* output) {
  // Our programs come first on PATH for every command of the line, and everything printed is kept.
  std::string full = "export PATH='" GLAVEN_BIN_DIR "':\"$PATH\"; { " + command + "\n} 2>&1";
  FILE* pipe = popen(full.c_str(), "r");
  if (!pipe) return -1;
  std::string out;
  char buf[4096];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, pipe)) > 0) out.append(buf, n);
  int status = pclose(pipe);
  if (output) *output = out;
  if (status == -1) return -1;
  // Exit status 3 gives 3; a shell ended by signal 9 gives 128 + 9 = 137.
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

}  // namespace testing_support
