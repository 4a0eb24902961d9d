/*
 * Answers console questions through win32api, whose flag is true for the error stream alone.
 */
#include "platform/console.h"

#include "platform/win32/win32_api.h"

namespace platform {

bool IsTerminal(ConsoleStream stream) { return win32api::IsConsole(stream == ConsoleStream::Error); }
int TerminalWidth(ConsoleStream stream) {
  return win32api::ConsoleColumns(stream == ConsoleStream::Error);
}

}  // namespace platform
