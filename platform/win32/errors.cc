// The last error and system messages are Windows' own.
#include "platform/errors.h"

#include "platform/common/xp_messages.h"
#include "platform/win32/test_root.h"
#include "platform/win32/wide.h"
#include "platform/win32/win32_api.h"

namespace platform {

DWORD GetLastError() { return win32api::LastError(); }
void SetLastError(DWORD code) { win32api::SetLastErrorCode(code); }

std::string FormatSystemMessage(HRESULT code) {
  // A test root is an XP computer, with XP's texts where it has them.
  if (win32::ActiveTestRoot()) {
    const std::string text = common::XpSystemMessage(code);
    if (!text.empty()) return text;
  }
  // An HRESULT of the Win32 facility carries a Win32 code in its low word.
  uint32_t value = static_cast<uint32_t>(code);
  if ((value & 0xFFFF0000u) == 0x80070000u) value &= 0xFFFFu;
  std::string text = win32::Narrow(win32api::SystemMessage(value));
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
  return text;
}

}  // namespace platform
