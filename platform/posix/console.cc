/*
 * Answers whether an output stream is a terminal and how wide it is, by asking the descriptor
 * behind the stream.
 */
#include "platform/console.h"

#include <sys/ioctl.h>
#include <unistd.h>

namespace platform {

namespace {
int DescriptorOf(ConsoleStream stream) {
  return stream == ConsoleStream::Output ? STDOUT_FILENO : STDERR_FILENO;
}
}  // namespace

bool IsTerminal(ConsoleStream stream) { return ::isatty(DescriptorOf(stream)) == 1; }

int TerminalWidth(ConsoleStream stream) {
  struct winsize size {};
  // A pipe or file fails the ioctl and a terminal may report 0 columns; both get 80.
  if (::ioctl(DescriptorOf(stream), TIOCGWINSZ, &size) == 0 && size.ws_col > 0) return size.ws_col;
  return 80;
}

}  // namespace platform
