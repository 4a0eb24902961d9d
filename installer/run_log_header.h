#pragma once
// The row of our own that opens each silent run's part of the setup log, which every run
// appends to: a fixed mark, the program's version, fresh installation or update, and the
// command line.
#include <string>
#include <vector>

constexpr char kRunLogHeaderMark[] = "=== GlavenSetup ";

// "=== GlavenSetup 1.05.1025: fresh installation; command line: ..." (an empty version text is
// told as unknown).
std::string MakeRunLogHeader(const std::string& versionText, bool bUpdate,
                             const std::string& commandLine);

// The tokens as one Windows command line that splits back into them (CommandLineToArgvW):
// a token with blanks or quotes, or an empty one, is quoted. Control characters become "?", so
// that a token cannot start a line of its own in the log.
std::string JoinCommandLine(const std::vector<std::string>& tokens);
