// The restart that ends an installation.
#include "installer/installation.h"
#include "platform/errors.h"
#include "platform/restart.h"

bool RestartComputer() {
  if (!platform::EnableShutdownPrivilege()) return false;
  // The adjustment can succeed and still report that the privilege was not assigned.
  if (platform::GetLastError() != platform::ERROR_SUCCESS) return false;
  return platform::RequestRestart();
}
