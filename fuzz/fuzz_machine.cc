#include "fuzz/fuzz_machine.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>

#include "platform/machine.h"

namespace fs = std::filesystem;

namespace fuzz_support {

namespace {

std::string g_folder;
std::string g_input;

// The folder goes when the run ends normally; after a finding it stays, as the input does.
struct FolderRemover {
  ~FolderRemover() {
    std::error_code ec;
    if (!g_folder.empty()) fs::remove_all(g_folder, ec);
  }
} g_remover;

}  // namespace

void InitMachineOnce() {
  if (!g_folder.empty()) return;
  std::random_device rd;
  std::error_code ec;
  // In memory where there is such a folder: rewriting a file on disk for every input costs a
  // disk write each time (ext4 flushes a file truncated and written again).
  const fs::path top = fs::is_directory("/dev/shm", ec) ? fs::path("/dev/shm") : fs::temp_directory_path();
  for (int attempt = 0; attempt < 100 && g_folder.empty(); ++attempt) {
    fs::path p = top / ("glaven-fuzz-" + std::to_string(rd()));
    if (fs::create_directory(p, ec)) g_folder = p.string();
  }
  if (g_folder.empty()) {
    std::fprintf(stderr, "fuzz: cannot create a temporary folder\n");
    std::abort();
  }
  const std::string root = g_folder + "/machine";
  std::string error;
  if (!platform::InitMachine(root, "5.1", false, error)) {
    std::fprintf(stderr, "fuzz: cannot create the machine image: %s\n", error.c_str());
    std::abort();
  }
  platform::SelectMachine(root);
  g_input = g_folder + "/input";
}

const std::string& WriteInput(const uint8_t* data, size_t size) {
  InitMachineOnce();
  std::ofstream out(g_input, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  out.close();
  if (!out) {
    std::fprintf(stderr, "fuzz: cannot write %s\n", g_input.c_str());
    std::abort();
  }
  return g_input;
}

}  // namespace fuzz_support
