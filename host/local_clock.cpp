/*
 * Reads the system clock once and splits it into local hour, minute and second.
 */
#include "host/local_clock.h"

#include <chrono>
#include <ctime>

namespace dialdex::host {

TimeOfDay LocalTimeOfDay() {
  const std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
  std::tm local{};
  localtime_r(&now, &local);
  // A leap second can report 60, which is capped at 59.
  return TimeOfDay{local.tm_hour, local.tm_min, local.tm_sec > 59 ? 59 : local.tm_sec};
}

}  // namespace dialdex::host
