/*
 * Turns the launcher's environment variables into settings; an idle count that is refused becomes
 * 0, which means no idle limit.
 */
#include "present_host/present_host_settings.h"

#include <cstdlib>

namespace dialdex::present_host {

std::optional<std::int64_t> CountIn(const std::string& text, std::int64_t hi) {
  if (text.empty()) return std::nullopt;
  char* end = nullptr;
  long long v = std::strtoll(text.c_str(), &end, 10);
  // With hi at 1440, "1441" and "15m" both give none; a number too big for strtoll is clamped to
  // its largest value and fails the same test.
  if (*end != '\0' || v < 0 || v > hi) return std::nullopt;
  return v;
}

PresentHostSettings ReadPresentHostSettings(const platform::EnvironmentLookup& lookup) {
  PresentHostSettings s;
  s.resident = platform::Variable(lookup, "DIALDEX_HOST") == "resident";
  s.monitorFile = platform::Variable(lookup, "DIALDEX_MONITOR");
  s.hostLimits = platform::Variable(lookup, "DIALDEX_LIMITS") == "host";
  s.idleMinutes = static_cast<int>(CountIn(platform::Variable(lookup, "DIALDEX_IDLE_MINUTES"), 1440).value_or(0));
  return s;
}

}  // namespace dialdex::present_host
