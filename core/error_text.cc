/*
 * Turns an error code into text: the system's message first, then a numbered fallback. A Win32
 * code is made a result code and takes the same path.
 */
#include "core/error_text.h"

#include <cstdint>

#include <fmt/printf.h>

namespace {

// Result codes of the dispatch range carry an error number of their own.
constexpr uint32_t kDispatchFirst = 0x80040200u;
constexpr uint32_t kDispatchLast = 0x8004FFFFu;

}  // namespace

std::string GetErrorMessageText(platform::HRESULT code) {
  std::string text = platform::FormatSystemMessage(code);
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
  if (!text.empty()) return text;
  const uint32_t value = static_cast<uint32_t>(code);
  // 0 means no dispatch number, so 0x80040200 itself falls through to the unknown text, while
  // 0x80040201 gives 1.
  const uint32_t dispatchNumber =
      value >= kDispatchFirst && value <= kDispatchLast ? value - kDispatchFirst : 0;
  if (dispatchNumber != 0) return fmt::sprintf("IDispatch error #%d", dispatchNumber);
  return fmt::sprintf("Unknown error 0x%0lX", value);
}

std::string GetWin32ErrorText(platform::DWORD error) {
  return GetErrorMessageText(platform::HResultFromWin32(error));
}
