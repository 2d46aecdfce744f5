/*
 * Carries the host's limits through the environment: the launcher sets two variables, and the door
 * reads them back, adds the caller's time limit and colours, and works out from the local clock
 * how much time is left.
 */
#include "present_host/host_limits.h"

#include <cstdlib>
#include <string>
#include <string_view>

#include "host/local_clock.h"

namespace dialdex::present_host {
namespace {

// Zero passes as well. Null, empty or trailing text, a negative number or one above hi gives
// nothing; strtoll saturates on overflow, so that fails the range check too.
std::optional<std::int64_t> PositiveNumber(const char* text, std::int64_t hi) {
  if (text == nullptr || *text == '\0') return std::nullopt;
  char* end = nullptr;
  long long v = std::strtoll(text, &end, 10);
  if (*end != '\0' || v < 0 || v > hi) return std::nullopt;
  return v;
}

}  // namespace

void ExportHostLimits(int idleMinutes) {
  ::setenv("DIALDEX_LIMITS", "host", 1);
  ::setenv("DIALDEX_IDLE_MINUTES", std::to_string(idleMinutes).c_str(), 1);
}

std::int64_t TimeLeftMs(int timeLimit, host::ClockTime logon, int hour, int minute, int second,
                        std::int64_t minuteMs) {
  int elapsedMinutes = (hour * 60 + minute) - (logon.hour * 60 + logon.minute);
  // Past midnight: on at 23:50, now 00:10 gives 10 - 1430 + 1440 = 20 minutes.
  if (elapsedMinutes < 0) elapsedMinutes += 1440;
  // The limit runs out when the clock's minute reaches log-on plus the limit,
  // the moment the door's own check after a command would see it too.
  std::int64_t leftSeconds = static_cast<std::int64_t>(timeLimit - elapsedMinutes) * 60 - second;
  return leftSeconds * minuteMs / 60;
}

std::optional<HostLimits> HostLimitsFromEnvironment(const host::CallerInfo& caller) {
  const char* mode = std::getenv("DIALDEX_LIMITS");
  if (mode == nullptr || std::string_view(mode) != "host") return std::nullopt;
  HostLimits limits;
  limits.idleMinutes = static_cast<int>(PositiveNumber(std::getenv("DIALDEX_IDLE_MINUTES"), 1440).value_or(0));
  // Zero would leave no time at all and switch the idle limit off, so the default stays.
  if (auto ms = PositiveNumber(std::getenv("DIALDEX_TEST_MINUTE_MS"), kMinuteMs); ms && *ms > 0) limits.minuteMs = *ms;
  if (caller.named) {
    const host::TimeOfDay now = host::LocalTimeOfDay();
    const int fg = caller.statusFg;
    // Foreground 16 and up sets the blink bit; 15 on 1 gives 0x1F.
    limits.messageAttr = static_cast<std::uint8_t>((fg & 0x0F) | (fg >= 16 ? 0x80 : 0) | ((caller.statusBg & 7) << 4));
    limits.timeLimitMinutes = caller.timeLimit;
    limits.timeLeftMs =
        TimeLeftMs(caller.timeLimit, caller.logonTime, now.hour, now.minute, now.second, limits.minuteMs);
  }
  return limits;
}

}  // namespace dialdex::present_host
