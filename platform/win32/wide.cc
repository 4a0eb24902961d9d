#include "platform/win32/wide.h"

#include "platform/text.h"

namespace platform::win32 {

// wchar_t is 16 bits wide on Windows: the UTF-16 units carry over unchanged.
static_assert(sizeof(wchar_t) == sizeof(char16_t));

std::wstring Wide(const std::string& text) {
  std::u16string units = Utf8ToUtf16(text);
  return std::wstring(units.begin(), units.end());
}

std::string Narrow(const std::wstring& text) {
  return Utf16ToUtf8(std::u16string(text.begin(), text.end()));
}

}  // namespace platform::win32
