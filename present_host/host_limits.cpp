#include "present_host/host_limits.h"

#include <string>
#include <string_view>

#include "host/local_clock.h"

namespace dialdex::present_host {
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

std::optional<HostLimits> HostLimitsFrom(const PresentHostSettings& settings, const host::CallerInfo& caller) {
  if (!settings.hostLimits) return std::nullopt;
  HostLimits limits;
  limits.idleMinutes = settings.idleMinutes;
  limits.minuteMs = settings.minuteMs > 0 ? settings.minuteMs : kMinuteMs;
  if (caller.named) {
    const host::TimeOfDay now = host::LocalTimeOfDay();
    const int fg = caller.statusFg;
    limits.messageAttr = static_cast<std::uint8_t>((fg & 0x0F) | (fg >= 16 ? 0x80 : 0) | ((caller.statusBg & 7) << 4));
    limits.timeLimitMinutes = caller.timeLimit;
    limits.timeLeftMs =
        TimeLeftMs(caller.timeLimit, caller.logonTime, now.hour, now.minute, now.second, limits.minuteMs);
  }
  return limits;
}

}  // namespace dialdex::present_host
