#pragma once
// Errors of loading a setup script. Both carry the script's path and the line once the loader
// knows them.
#include <stdexcept>
#include <string>

#include "core/setup_error.h"

// A line the parser cannot accept, or a script that cannot be read. The message keeps at most
// 127 UTF-16 units (a longer text is cut there); some messages end with a line feed.
class CScriptParserException : public CSetupError {
 public:
  static constexpr size_t MAX_MESSAGE_UNITS = 127;

  explicit CScriptParserException(const std::string& message);
};

// A malformed line (starts with "|", or lacks a field its parser needs): not a check of the
// script grammar, so callers report it as an unexpected error.
class CScriptFormatError : public std::invalid_argument, public CSetupError {
 public:
  explicit CScriptFormatError(const std::string& message, std::string path = std::string(),
                              size_t line = 0)
      : std::invalid_argument(message), CSetupError(message, 0, std::move(path), line) {}
};
