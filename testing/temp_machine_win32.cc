// The Windows side of the test fixtures: the system itself is the machine, so a "machine" is
// only a temporary folder for the test's files, and Windows paths are the host's.
#include <cstdio>

#include "testing/temp_machine.h"
#include "testing/temp_folder.h"

namespace testing_support {

TempMachine::TempMachine(const std::string&) : dir_(MakeTempFolder()), root_(dir_) {}

TempMachine::~TempMachine() { RemoveTempFolder(dir_); }

std::string TempMachine::Host(const std::string& windowsPath) const { return windowsPath; }

int RunCommand(const std::string& command, std::string* output) {
  std::string full = command + " 2>&1";
  FILE* pipe = _popen(full.c_str(), "rb");
  if (!pipe) return -1;
  std::string out;
  char buf[4096];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, pipe)) > 0) out.append(buf, n);
  int status = _pclose(pipe);
  if (output) *output = out;
  return status;
}

}  // namespace testing_support
