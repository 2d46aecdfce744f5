#pragma once
// The limits a host's resident part kept while a door ran: the caller's time
// limit and an idle caller's end, as the session launcher asks for them
// (present_host_settings.h). The time limit and the colours come from the caller the launcher handed over.
#include <cstdint>
#include <optional>

#include "host/caller_info.h"
#include "present_host/present_host_settings.h"

namespace dialdex::present_host {

struct HostLimits {
  int idleMinutes = 0;  // 0: never
  std::int64_t minuteMs = kMinuteMs;
  // The caller's time limit in minutes and what was left of it at the start,
  // in ms of these minutes; none when the host files give no time limit.
  std::optional<int> timeLimitMinutes;
  std::int64_t timeLeftMs = 0;
  // The host's status colours, for its own message on the caller's screen.
  std::uint8_t messageAttr = 0x0F;
};

// The limits asked for, with the time limit of the caller as the host source
// gives it now (none without a named caller); none when the door does not run
// under the launcher.
std::optional<HostLimits> HostLimitsFrom(const PresentHostSettings& settings, const host::CallerInfo& caller);

// What is left of timeLimit minutes from logon (whole minutes, as the host
// files keep it) at hour:minute:second; negative when it ran out, a call past
// midnight counting on. In ms of minutes that last minuteMs.
std::int64_t TimeLeftMs(int timeLimit, host::ClockTime logon, int hour, int minute, int second, std::int64_t minuteMs);

}  // namespace dialdex::present_host
