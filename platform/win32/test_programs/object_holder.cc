// Holds the mutex NAME and the event NAME_ready (set) until the event NAME_done is set, for the
// test of named objects across processes.
#include <string>
#include <thread>

#include "platform/objects.h"

int main(int argc, char** argv) {
  if (argc != 2) return 2;
  const std::string name = argv[1];
  platform::NamedObject mutex, ready, done;
  bool existed = false;
  if (!platform::CreateMutex(name, mutex, existed) ||
      !platform::CreateEvent(name + "_done", false, done, existed) ||
      !platform::CreateEvent(name + "_ready", true, ready, existed))
    return 1;
  for (int i = 0; i < 3000 && !done.IsSignalled(); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  return done.IsSignalled() ? 0 : 3;
}
