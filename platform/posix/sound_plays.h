#pragma once
// What stands behind PlaySystemSound (internal to platform/posix), for its tests.
#include <string>

namespace platform::posix {

// Plays waiting on a slow sound server beyond this are dropped rather than piling up threads.
constexpr int kMaxPlaysInFlight = 4;

// The desktop's event sound for a Windows system sound, or nullptr for one that plays nothing.
const char* EventSoundFor(const std::string& systemSound);
// Plays started and not yet over.
int PlaysInFlight();

}  // namespace platform::posix
