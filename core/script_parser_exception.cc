#include "core/script_parser_exception.h"

#include "platform/text.h"

namespace {

// Longest prefix of a UTF-8 text that holds at most maxUnits UTF-16 units, never splitting
// a character.
std::string CutToUtf16Units(const std::string& text, size_t maxUnits) {
  size_t units = 0;
  size_t i = 0;
  while (i < text.size()) {
    unsigned char c = static_cast<unsigned char>(text[i]);
    size_t length = c < 0x80 ? 1 : c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
    if (i + length > text.size()) length = text.size() - i;
    size_t need = platform::Utf16Length(std::string_view(text).substr(i, length));
    if (units + need > maxUnits) break;
    units += need;
    i += length;
  }
  return text.substr(0, i);
}

}  // namespace

CScriptParserException::CScriptParserException(const std::string& message)
    : CSetupError(CutToUtf16Units(message, MAX_MESSAGE_UNITS), 0) {}
