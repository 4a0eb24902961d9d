// Shell links through the shell's own link object; DLLs through the loader.
#include "platform/shell.h"

#include "platform/win32/test_root.h"
#include "platform/win32/wide.h"
#include "platform/win32/win32_api.h"

namespace platform {

using win32::Narrow;
using win32::Wide;
using win32::WidePath;

HRESULT SaveShellLink(const std::string& targetPath, const std::string& description,
                      const std::string& linkPath) {
  return win32api::LinkSave(WidePath(targetPath), Wide(description),
                            WidePath(linkPath));
}

HRESULT ReadShellLink(const std::string& linkPath, std::string& targetPath,
                      std::string& description) {
  std::wstring target, text;
  HRESULT hr = win32api::LinkRead(WidePath(linkPath), target, text);
  if (hr == S_OK) {
    targetPath = win32::ProgramPath(Narrow(target));
    description = Narrow(text);
  }
  return hr;
}

HMODULE LoadLibrary(const std::string& path) { return win32api::ModuleLoad(WidePath(path)); }
void* GetProcAddress(HMODULE module, const char* name) { return win32api::ModuleProc(module, name); }
bool FreeLibrary(HMODULE module) { return win32api::ModuleFree(module); }

}  // namespace platform
