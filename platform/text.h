#pragma once
// Text conversions shared by every layer: UTF-8 in memory, UTF-16LE where the bytes are Windows' own.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

std::u16string Utf8ToUtf16(std::string_view text);
std::string Utf16ToUtf8(std::u16string_view text);

// Every conversion here decodes UTF-8 strictly: stray or cut-off bytes, overlong forms,
// surrogates and values past U+10FFFF read as U+FFFD.

// Whether text is well-formed UTF-8 (none of the above).
bool IsValidUtf8(std::string_view text);

// The text as one line that shows what it holds: C0 and C1 controls and DEL (line breaks and
// tabs included) as '?', ill-formed UTF-8 as U+FFFD. For every row of the setup log and every
// line on standard error, so that no text from outside can start a line of its own.
std::string MakeOneLine(std::string_view text);

// Length in UTF-16 code units: the unit of Windows' length limits (260-character paths).
size_t Utf16Length(std::string_view text);

// UTF-16LE bytes of a text, with or without a terminating NUL.
std::vector<uint8_t> ToUtf16LeBytes(std::string_view text, bool withTerminator);
// Text from UTF-16LE bytes, stopping at the first NUL (or the end of the bytes).
std::string FromUtf16LeBytes(const uint8_t* data, size_t size);

// 8-bit text (characters 0-255 map to U+0000-U+00FF) to UTF-8 and back ('?' for others).
std::string Latin1ToUtf8(std::string_view text);
std::string Utf8ToLatin1(std::string_view text);

// Letter case folded for A-Z only, as Windows compares names and web addresses' schemes and hosts.
constexpr char ToLowerAscii(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}
std::string ToLowerAscii(std::string_view text);
bool EqualsNoCase(std::string_view a, std::string_view b);

}  // namespace platform
