// The Windows side of the test fixtures: the system itself is the machine, so a "machine" is
// only a temporary folder for the test's files, and Windows paths are the host's.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <sstream>
#include <stdexcept>

#include "testing/temp_machine.h"

namespace fs = std::filesystem;

namespace testing_support {

namespace {

std::string MakeTempDir() {
  std::random_device rd;
  for (int attempt = 0; attempt < 100; ++attempt) {
    fs::path p = fs::temp_directory_path() / ("glaven-test-" + std::to_string(rd()));
    std::error_code ec;
    if (fs::create_directory(p, ec)) return p.string();
  }
  throw std::runtime_error("cannot create a temporary folder");
}

}  // namespace

TempMachine::TempMachine(const std::string&) : dir_(MakeTempDir()), root_(dir_) {}

TempMachine::~TempMachine() {
  std::error_code ec;
  for (auto it = fs::recursive_directory_iterator(dir_, ec); it != fs::recursive_directory_iterator();
       it.increment(ec)) {
    fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ec);
  }
  fs::remove_all(dir_, ec);
}

std::string TempMachine::Host(const std::string& windowsPath) const { return windowsPath; }

std::string ProgramPath(const std::string& name) { return std::string(GLAVEN_BIN_DIR) + "/" + name; }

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
