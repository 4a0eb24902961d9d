#include "platform/posix/registry_defaults.h"

namespace platform::posix {

// Placeholder until the registry lands.
bool WriteRegistryDefaults(const std::string&, std::string&) { return true; }

}  // namespace platform::posix
