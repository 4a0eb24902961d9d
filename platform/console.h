#pragma once
// The terminal the command-line tools write to, for progress bars.

namespace platform {

enum class ConsoleStream { Output, Error };

// True when the stream is a terminal (not a pipe or a file).
bool IsTerminal(ConsoleStream stream);
// Columns of the terminal behind the stream; 80 when it cannot be told.
int TerminalWidth(ConsoleStream stream);

}  // namespace platform
