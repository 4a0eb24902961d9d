/*
 * Cuts script lines into fields in two passes, first recording where the delimiters stand and then
 * copying the text between them, and trims white space.
 */
#include "core/split_tokens.h"

#include "core/script_parser_exception.h"

int SplitTokens(const std::string& text, const std::string& delimiter,
                std::vector<std::string>& tokens) {
  if (delimiter.empty()) return 0;
  const size_t d = delimiter.size();
  size_t first = text.find(delimiter);
  if (first == std::string::npos) return 0;
  // Thrown before anything is appended, so tokens is unchanged.
  if (first == 0) throw CScriptFormatError("the line starts with a delimiter");

  // The next search starts one character past the delimiter's end, so a delimiter right
  // after another one is skipped; scripts rely on fields never being empty.
  std::vector<size_t> positions{first};
  for (;;) {
    // In "a||b|" the first hit is 1, so the search resumes at 3 and finds 4; the delimiter at 2 is
    // passed over.
    size_t from = positions.back() + d + 1;
    if (from >= text.size()) break;
    size_t next = text.find(delimiter, from);
    if (next == std::string::npos) break;
    positions.push_back(next);
  }

  tokens.push_back(text.substr(0, first));
  for (size_t i = 0; i < positions.size(); ++i) {
    size_t start = positions[i] + d;
    size_t end = i + 1 < positions.size() ? positions[i + 1] : text.size();
    // Recorded delimiters have at least one character between them, so only the segment after the
    // last one can be empty.
    if (start < end) tokens.push_back(text.substr(start, end - start));
  }
  return static_cast<int>(positions.size());
}

std::string TrimWhiteSpace(std::string_view text) {
  static constexpr std::string_view kWhite = " \t\n\v\f\r";
  size_t begin = text.find_first_not_of(kWhite);
  if (begin == std::string_view::npos) return std::string();
  size_t end = text.find_last_not_of(kWhite);
  return std::string(text.substr(begin, end - begin + 1));
}
