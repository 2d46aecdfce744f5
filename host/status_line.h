#pragma once
// The caller's status line of row 25 and the minutes since log-on.
#include <cstdint>
#include <string>

#include "host/caller_info.h"

namespace dialdex::host {

inline constexpr std::size_t kStatusLineWidth = 79;

// The whole line, cut to 79 characters so that it never reaches the last
// column of its one-row window (which would scroll it away).
std::string BuildStatusLine(const CallerInfo& caller);

// Minutes from log-on to now, 0 to 1439; a call past midnight counts on.
std::int16_t ElapsedMinutes(ClockTime now, ClockTime logon);

}  // namespace dialdex::host
