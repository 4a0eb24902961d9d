#pragma once
// The keys and values of a fresh Windows XP SP2 registry that the programs touch
// (internal to platform/posix; called when an image is created).
#include <string>

namespace platform::posix {

bool WriteRegistryDefaults(const std::string& machineRoot, std::string& error);

}  // namespace platform::posix
