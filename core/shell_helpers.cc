// Shortcuts and in-process COM server registration.
#include <cstdint>

#include "core/system_helpers.h"
#include "platform/files.h"
#include "platform/path_parts.h"
#include "platform/paths.h"
#include "platform/shell.h"
#include "platform/text.h"

namespace {

// Where a shortcut is written before it replaces the old one: the user's temporary folder,
// under a name of its own that the next save of the same shortcut writes over.
bool StagingPath(const std::string& shortcutFile, std::string& staging) {
  std::string temp;
  if (!platform::GetTempPath(temp)) return false;
  staging = temp + platform::BaseName(shortcutFile, '\\') + ".q7new";
  return platform::Utf16Length(staging) < platform::MAX_PATH;
}

}  // namespace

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
  // Written aside and moved over the old one in one step: a run killed meanwhile leaves the
  // old shortcut or the new one, and nothing beside them in the user's start menu.
  std::string staging;
  if (StagingPath(shortcutFile, staging) &&
      platform::SaveShellLink(fullTarget, description, staging) == platform::S_OK) {
    if (platform::MoveFileEx(staging, shortcutFile, platform::MOVEFILE_REPLACE_EXISTING))
      return platform::S_OK;
    const platform::DWORD error = platform::GetLastError();
    platform::DeleteFile(staging);
    if (error != platform::ERROR_NOT_SAME_DEVICE) return platform::HResultFromWin32(error);
  }
  // No temporary folder on the shortcut's drive: saved in place, as the shell saves it.
  return platform::SaveShellLink(fullTarget, description, shortcutFile);
}

int RegisterComServer(const std::string& dllPath) {
  platform::HMODULE module = platform::LoadLibrary(dllPath);
  if (module == nullptr) return -1;
  using RegisterServer = int32_t (*)();
  auto registerServer =
      reinterpret_cast<RegisterServer>(platform::GetProcAddress(module, "DllRegisterServer"));
  if (registerServer == nullptr) {
    platform::FreeLibrary(module);
    return -2;
  }
  const int32_t result = registerServer();
  platform::FreeLibrary(module);
  return result;
}
