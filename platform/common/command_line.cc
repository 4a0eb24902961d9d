// Windows command lines: splitting as CommandLineToArgvW does, and quoting for it.
#include <string>
#include <vector>

#include "platform/common/command_line.h"
#include "platform/process.h"

namespace platform {

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

}  // namespace

namespace common {

size_t SplitProgramToken(const std::string& commandLine, std::string& program) {
  // The program name takes no escapes: a leading quote runs to the next quote, else the name
  // runs to the first blank.
  size_t i = 0;
  program.clear();
  if (!commandLine.empty() && commandLine[0] == '"') {
    size_t close = commandLine.find('"', 1);
    if (close == std::string::npos) {
      program = commandLine.substr(1);
      return commandLine.size();
    }
    program = commandLine.substr(1, close - 1);
    i = close + 1;
  } else {
    while (i < commandLine.size() && !IsBlank(commandLine[i])) ++i;
    program = commandLine.substr(0, i);
  }
  return i;
}

std::vector<std::string> SplitArguments(const std::string& text) {
  std::vector<std::string> args;
  std::string current;
  bool started = false;
  // quotes counts the quotes of the current run as the Windows parser does: 1 inside quotes;
  // a third quote in a row is a literal quote and leaves the quoted part.
  int quotes = 0;
  size_t i = 0;
  while (i < text.size()) {
    const char c = text[i];
    if (IsBlank(c) && quotes == 0) {
      if (started) args.push_back(current);
      current.clear();
      started = false;
      ++i;
      continue;
    }
    started = true;
    if (c == '\\') {
      size_t n = 0;
      while (i < text.size() && text[i] == '\\') {
        ++n;
        ++i;
      }
      if (i < text.size() && text[i] == '"') {
        current.append(n / 2, '\\');
        if (n % 2 == 1) {  // 2n+1 backslashes: n of them and a literal quote
          current += '"';
          ++i;
        }
        // 2n backslashes: n of them, and the quote below is a real one
      } else {
        current.append(n, '\\');
      }
      continue;
    }
    if (c == '"') {
      while (i < text.size() && text[i] == '"') {
        if (++quotes == 3) {
          current += '"';
          quotes = 0;
        }
        ++i;
      }
      if (quotes == 2) quotes = 0;
      continue;
    }
    current += c;
    ++i;
  }
  if (started) args.push_back(current);
  return args;
}

}  // namespace common

std::vector<std::string> SplitCommandLine(const std::string& commandLine) {
  std::vector<std::string> args;
  if (commandLine.empty()) return args;
  std::string program;
  const size_t rest = common::SplitProgramToken(commandLine, program);
  args.push_back(program);
  std::vector<std::string> more = common::SplitArguments(commandLine.substr(rest));
  args.insert(args.end(), more.begin(), more.end());
  return args;
}

std::string QuoteArgument(const std::string& argument) {
  if (!argument.empty() && argument.find_first_of(" \t\n\v\"") == std::string::npos)
    return argument;
  std::string out = "\"";
  size_t backslashes = 0;
  for (char c : argument) {
    if (c == '\\') {
      ++backslashes;
      continue;
    }
    if (c == '"') {
      out.append(backslashes * 2 + 1, '\\');
    } else {
      out.append(backslashes, '\\');
    }
    backslashes = 0;
    out += c;
  }
  out.append(backslashes * 2, '\\');  // before the closing quote
  out += '"';
  return out;
}

}  // namespace platform
