#pragma once
// System sounds ("SystemExclamation", "SystemAsterisk"), played asynchronously; failures ignored.
#include <string>

namespace platform {

void PlaySystemSound(const std::string& eventName);

}  // namespace platform
