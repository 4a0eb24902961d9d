#include "installer/run_log_header.h"

#include "platform/process.h"
#include "platform/text.h"

namespace {

// Control characters are shown as '?', so that no argument can fake a row of its own.
std::string QuoteToken(const std::string& token) {
  return platform::QuoteArgument(platform::MakeOneLine(token));
}

}  // namespace

std::string MakeRunLogHeader(const std::string& versionText, bool bUpdate,
                             const std::string& commandLine) {
  return std::string(kRunLogHeaderMark) + (versionText.empty() ? "(version unknown)" : versionText) +
         (bUpdate ? ": update" : ": fresh installation") + "; command line: " + commandLine;
}

std::string JoinCommandLine(const std::vector<std::string>& tokens) {
  std::string line;
  for (const std::string& token : tokens) {
    if (!line.empty()) line += ' ';
    line += QuoteToken(token);
  }
  return line;
}
