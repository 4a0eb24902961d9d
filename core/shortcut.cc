#include "core/shortcut.h"

#include "platform/paths.h"
#include "platform/shell.h"
#include "platform/text.h"

platform::HRESULT CreateShortcut(const std::string& target, const std::string& description,
                                 const std::string& shortcutFile) {
  std::string fullTarget;
  if (!platform::GetFullPathName(target, fullTarget) ||
      platform::Utf16Length(fullTarget) >= platform::MAX_PATH)
    return platform::E_FAIL;
  // A shortcut path beyond the limit is refused rather than cut: a cut path would save the link
  // under another name and still report success.
  if (platform::Utf16Length(shortcutFile) >= platform::MAX_PATH)
    return platform::HResultFromWin32(platform::ERROR_FILENAME_EXCED_RANGE);
  return platform::SaveShellLink(fullTarget, description, shortcutFile);
}
