/*
 * Cuts the line once, on construction; Field trims what RawField returns, so both share its range
 * check.
 */
#include "core/script_line.h"

#include <fmt/format.h>

#include "core/script_parser_exception.h"
#include "core/split_tokens.h"

ScriptLine::ScriptLine(const std::string& line) { m_nCount = SplitTokens(line, "|", m_fields); }

std::string ScriptLine::Field(size_t n) const { return TrimWhiteSpace(RawField(n)); }

const std::string& ScriptLine::RawField(size_t n) const {
  // Zero is refused first, since n - 1 would wrap.
  if (n == 0 || n > m_fields.size())
    throw CScriptFormatError(fmt::format("field {} is missing", n));
  return m_fields[n - 1];
}
