#include "tools/pack/job_console.h"

#include <algorithm>
#include <cstdio>

#include <fmt/format.h>

#include "platform/console.h"

namespace {
// Smaller files go by too fast for a bar to mean anything.
constexpr unsigned long long kBarThreshold = 4ull << 20;
}  // namespace

CJobConsole::CJobConsole()
    : m_bBarAllowed(platform::IsTerminal(platform::ConsoleStream::Error)),
      m_bInteractive(platform::IsTerminal(platform::ConsoleStream::Output)) {}

const char* CJobConsole::KindWord(int kind) {
  switch (kind) {
    case EVENT_WARNING: return "WARNING";
    case EVENT_ERROR: return "ERROR";
    default: return "INFO";
  }
}

void CJobConsole::OnEventAdded(const EventRow& row) {
  ClearBar();
  // Some parser messages end in a line feed; one line per row all the same.
  std::string text = row.strMessage;
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
  fmt::print("{} {} {}\n", row.strTime, KindWord(row.nKind), text);
  // A terminal sees each row at once; a pipe or file gets them buffered (thousands of rows).
  if (m_bInteractive) std::fflush(stdout);
}

void CJobConsole::OnFileProgress(const std::string& sourceFile, unsigned long long done,
                                 unsigned long long total) {
  if (!m_bBarAllowed || total < kBarThreshold) return;
  const int percent = static_cast<int>(std::min(done, total) * 100 / total);
  if (percent == m_nLastPercent && m_bBarShown) return;
  m_nLastPercent = percent;

  const int width = platform::TerminalWidth(platform::ConsoleStream::Error);
  const int barWidth = std::max(10, std::min(40, width / 3));
  const int filled = barWidth * percent / 100;
  std::string line = fmt::format("[{}{}] {:3}% {}", std::string(filled, '#'),
                                 std::string(barWidth - filled, '-'), percent, sourceFile);
  // Never wrap: a wrapped line cannot be redrawn in place.
  if (static_cast<int>(line.size()) > width - 1) line.resize(std::max(0, width - 1));
  fmt::print(stderr, "\r{}\x1b[K", line);
  std::fflush(stderr);
  m_bBarShown = true;
  if (done >= total) ClearBar();
}

void CJobConsole::ClearBar() {
  if (!m_bBarShown) return;
  fmt::print(stderr, "\r\x1b[K");
  std::fflush(stderr);
  m_bBarShown = false;
  m_nLastPercent = -1;
}
