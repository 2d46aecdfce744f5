#pragma once
// The time of day as the host's files count it, read from std::chrono in
// local time.
#include <functional>

#include "host/caller_info.h"

namespace dialdex::host {

struct TimeOfDay {
  int hour = 0, minute = 0, second = 0;
  ClockTime Minute() const { return ClockTime{hour, minute}; }
};

using LocalClock = std::function<TimeOfDay()>;
TimeOfDay LocalTimeOfDay();

}  // namespace dialdex::host
