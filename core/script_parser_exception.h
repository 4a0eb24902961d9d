#pragma once
// Errors of loading a setup script.
#include <stdexcept>
#include <string>

// A line the parser cannot accept, or a script that cannot be read. The message keeps at most
// 127 UTF-16 units (a longer text is cut there); some messages end with a line feed.
class CScriptParserException {
 public:
  static constexpr size_t MAX_MESSAGE_UNITS = 127;

  explicit CScriptParserException(const std::string& message);

  const std::string& GetText() const { return m_strMessage; }

 private:
  std::string m_strMessage;
};

// A malformed line (starts with "|", or lacks a field its parser needs): not a check of the
// script grammar, so callers report it as an unexpected error.
class CScriptFormatError : public std::invalid_argument {
 public:
  using std::invalid_argument::invalid_argument;
};
