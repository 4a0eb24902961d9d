#include "installer/view_win32/console_attach.h"

#include <windows.h>

#include <cstdio>

namespace {

bool HasHandle(DWORD which) {
  const HANDLE handle = GetStdHandle(which);
  return handle != nullptr && handle != INVALID_HANDLE_VALUE &&
         GetFileType(handle) != FILE_TYPE_UNKNOWN;
}

}  // namespace

void AttachToParentConsole() {
  const bool haveOutput = HasHandle(STD_OUTPUT_HANDLE);
  const bool haveError = HasHandle(STD_ERROR_HANDLE);
  if (haveOutput && haveError) return;
  if (!AttachConsole(ATTACH_PARENT_PROCESS)) return;  // started from Explorer: nowhere to write
  // The console does not wait for a windows program: its prompt may come first, the lines follow.
  if (!haveOutput) std::freopen("CONOUT$", "w", stdout);
  if (!haveError) std::freopen("CONOUT$", "w", stderr);
}
