/*
 * Takes the local time of day from Windows in one call.
 */
#include "platform/clock.h"

#include "platform/win32/win32_api.h"

namespace platform {

TimeOfDay LocalTimeOfDay() {
  TimeOfDay now;
  win32api::LocalClock(now.hour, now.minute, now.second);
  return now;
}

}  // namespace platform
