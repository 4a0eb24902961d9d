#pragma once
// Shell links and in-process COM servers.
#include <string>

#include "platform/errors.h"

namespace platform {

// Writes a real .lnk file (MS-SHLLINK) with the target path and the description; HRESULT.
HRESULT SaveShellLink(const std::string& targetPath, const std::string& description,
                      const std::string& linkPath);
// Reads back what SaveShellLink wrote (for tests and tools).
HRESULT ReadShellLink(const std::string& linkPath, std::string& targetPath,
                      std::string& description);

// LoadLibrary / GetProcAddress / FreeLibrary over dlopen of the DLL file (an ELF shared object).
using HMODULE = void*;
HMODULE LoadLibrary(const std::string& path);  // null with the last error
void* GetProcAddress(HMODULE module, const char* name);
bool FreeLibrary(HMODULE module);

}  // namespace platform
