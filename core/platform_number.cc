/*
 * Reads decimal text as a 32-bit number that wraps instead of failing, and builds the address
 * check on top of it. IsValidAddress cuts the text at dots, hands the parts to the reader and
 * range-checks the results as signed numbers.
 */
#include "core/platform_number.h"

#include <vector>

#include "core/script_parser_exception.h"
#include "core/split_tokens.h"

namespace {

bool IsWhiteSpace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

}  // namespace

uint32_t ReadPlatformNumber(const std::string& text) {
  size_t i = 0;
  while (i < text.size() && IsWhiteSpace(text[i])) ++i;
  bool negative = false;
  // Only one sign is consumed, so "--1" stops at the second sign and gives 0.
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  uint32_t value = 0;  // unsigned arithmetic wraps modulo 2^32 by definition
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i)
    value = value * 10u + static_cast<uint32_t>(text[i] - '0');
  return negative ? 0u - value : value;
}

bool IsValidAddress(const std::string& text) {
  std::vector<std::string> parts;
  int count;
  try {
    count = SplitTokens(text + ".", ".", parts);
  } catch (const CScriptFormatError&) {
    return false;  // ".1.2.3" is simply not an address
  }
  if (count != 4 || parts.size() < 4) return false;
  for (size_t i = 0; i < 4; ++i) {
    // "-1" reads as 0xFFFFFFFF, which the signed cast turns into -1 for the lower check to reject.
    int32_t part = static_cast<int32_t>(ReadPlatformNumber(parts[i]));
    if (part < 0 || part > 255) return false;
  }
  return true;
}
