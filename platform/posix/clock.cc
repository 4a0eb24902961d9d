#include "platform/clock.h"

#include <ctime>

namespace platform {

TimeOfDay LocalTimeOfDay() {
  // The time zone is read once: localtime would read it again for every row.
  static const bool zoneRead = (tzset(), true);
  (void)zoneRead;
  std::time_t now = std::time(nullptr);
  std::tm local {};
  TimeOfDay t;
  if (localtime_r(&now, &local)) {
    t.hour = local.tm_hour;
    t.minute = local.tm_min;
    t.second = local.tm_sec;
  }
  return t;
}

}  // namespace platform
