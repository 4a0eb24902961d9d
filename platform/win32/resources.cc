// Resources and version information from the resource section of PE files (compiled from the
// program's resource list by windres).
#include "platform/resources.h"

#include "platform/win32/test_root.h"
#include "platform/win32/wide.h"
#include "platform/win32/win32_api.h"

namespace platform {

// The null module stands for the running program, so nothing has to be loaded or freed, and the
// last error stays as ResourceLoad leaves it.
bool LoadOwnResource(const std::string& type, int number, std::vector<uint8_t>& data) {
  return win32api::ResourceLoad(nullptr, win32::Wide(type), number, data);
}

bool LoadFileResource(const std::string& path, const std::string& type, int number,
                      std::vector<uint8_t>& data) {
  win32api::Handle module = win32api::ModuleLoadAsData(win32::WidePath(path));
  if (!module) return false;
  bool ok = win32api::ResourceLoad(module, win32::Wide(type), number, data);
  DWORD error = GetLastError();
  win32api::ModuleFree(module);
  SetLastError(ok ? ERROR_SUCCESS : error);
  return ok;
}

bool GetFileVersionInfo(const std::string& path, FixedFileInfo& info) {
  uint32_t words[13];
  if (!win32api::FixedVersion(win32::WidePath(path), words)) return false;
  uint32_t* fields[13] = {&info.signature,        &info.structVersion,    &info.fileVersionMS,
                          &info.fileVersionLS,    &info.productVersionMS, &info.productVersionLS,
                          &info.fileFlagsMask,    &info.fileFlags,        &info.fileOS,
                          &info.fileType,         &info.fileSubtype,      &info.fileDateMS,
                          &info.fileDateLS};
  for (int i = 0; i < 13; ++i) *fields[i] = words[i];
  return true;
}

}  // namespace platform
