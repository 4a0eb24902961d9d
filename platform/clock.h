#pragma once
// The local time of day, for the time stamps of report rows.

namespace platform {

struct TimeOfDay {
  int hour = 0;
  int minute = 0;
  int second = 0;
};

TimeOfDay LocalTimeOfDay();

}  // namespace platform
