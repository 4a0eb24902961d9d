#include "installer/run_log_header.h"

namespace {

std::string QuoteToken(const std::string& token) {
  std::string clean;
  for (char c : token) clean += static_cast<unsigned char>(c) < 0x20 || c == 0x7F ? '?' : c;
  if (!clean.empty() && clean.find_first_of(" \t\"") == std::string::npos) return clean;
  // Backslashes count only before a quote: doubled there, and one more escapes the quote.
  std::string quoted = "\"";
  size_t backslashes = 0;
  for (char c : clean) {
    if (c == '\\') {
      ++backslashes;
      continue;
    }
    if (c == '"') {
      quoted.append(backslashes * 2 + 1, '\\');
    } else {
      quoted.append(backslashes, '\\');
    }
    backslashes = 0;
    quoted += c;
  }
  quoted.append(backslashes * 2, '\\');
  return quoted + "\"";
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
