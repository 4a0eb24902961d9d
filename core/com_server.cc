/*
 * Loads a DLL just long enough to call its registration export, and passes that export's own
 * result through.
 */
#include "core/com_server.h"

#include <cstdint>

#include "platform/shell.h"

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
  // Unloading has to wait until the call has returned, because registerServer points into the
  // module.
  platform::FreeLibrary(module);
  return result;
}
