// Test helper: takes named objects from a separate process, so that tests can kill a holder or
// let several processes create the same name at once.
//   named_object_holder create mutex|event NAME           prints the outcome and ends
//   named_object_holder hold mutex|event NAME READY [--set] holds until killed
//   named_object_holder race NAME FOLDER INDEX             creates when FOLDER/go appears,
//                                                          holds until FOLDER/release appears
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "platform/objects.h"

namespace fs = std::filesystem;

namespace {

bool Take(const std::string& kind, const std::string& name, platform::NamedObject& object,
          bool& existed) {
  if (kind == "mutex") return platform::CreateMutex(name, object, existed);
  return platform::CreateEvent(name, false, object, existed);
}

std::string Outcome(const std::string& kind, platform::NamedObject& object, bool existed) {
  std::string text = existed ? "already existed" : "did not exist";
  if (kind == "event") text += object.IsSignalled() ? " signalled" : " clear";
  return text;
}

// Written whole under a temporary name, so that a reader never sees half of it.
void WriteFile(const fs::path& path, const std::string& text) {
  fs::path temp = path;
  temp += ".tmp";
  std::ofstream(temp) << text << "\n";
  fs::rename(temp, path);
}

void WaitFor(const fs::path& path) {
  for (int i = 0; i < 3000 && !fs::exists(path); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

}  // namespace

int main(int argc, char** argv) {
  const std::string command = argc > 1 ? argv[1] : "";
  platform::NamedObject object;
  bool existed = false;
  if (command == "create" && argc == 4) {
    if (!Take(argv[2], argv[3], object, existed)) return 1;
    std::printf("%s\n", Outcome(argv[2], object, existed).c_str());
    return 0;
  }
  if (command == "hold" && argc >= 5) {
    if (!Take(argv[2], argv[3], object, existed)) return 1;
    if (argc == 6 && std::string(argv[5]) == "--set") object.Set();
    WriteFile(argv[4], Outcome(argv[2], object, existed));
    for (;;) std::this_thread::sleep_for(std::chrono::seconds(1));
  }
  if (command == "race" && argc == 5) {
    const fs::path folder = argv[3];
    const std::string index = argv[4];
    WriteFile(folder / ("ready." + index), "ready");
    WaitFor(folder / "go");
    const bool ok = Take("mutex", argv[2], object, existed);
    WriteFile(folder / ("result." + index), ok ? Outcome("mutex", object, existed) : "failed");
    WaitFor(folder / "release");
    return ok ? 0 : 1;
  }
  std::fprintf(stderr, "usage: named_object_holder create|hold|race ...\n");
  return 2;
}
