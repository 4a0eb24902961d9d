// Records a move for the next start of Windows and, with "restart", asks for the restart at
// once, as the installer does (for scripts/test-win32.sh).
#include <cstdio>
#include <string>

#include "platform/files.h"
#include "platform/restart.h"

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fputs("usage: delayed_move FROM TO|\"\" [restart]\n", stderr);
    return 2;
  }
  if (!platform::MoveFileEx(argv[1], argv[2], platform::MOVEFILE_DELAY_UNTIL_REBOOT)) {
    std::fprintf(stderr, "MoveFileEx failed: %u\n", static_cast<unsigned>(platform::GetLastError()));
    return 1;
  }
  if (argc > 3 && std::string(argv[3]) == "restart") {
    if (!platform::EnableShutdownPrivilege() || !platform::RequestRestart()) {
      std::fprintf(stderr, "restart failed: %u\n", static_cast<unsigned>(platform::GetLastError()));
      return 1;
    }
  }
  return 0;
}
