/*
 * Parses a level digit by digit, so signs and letters give nullopt.
 */
#include "toolkit/kill_access.h"

#include "toolkit/text.h"

namespace dialdex::toolkit {

std::optional<std::int16_t> KillAccessLevel(std::string_view text) {
  text = TrimBlanks(text);
  // Five digits reach at most 99999, so value cannot overflow before the range check.
  if (text.empty() || text.size() > 5) return std::nullopt;
  int value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + (c - '0');
  }
  if (value > kMaxKillAccess) return std::nullopt;
  return static_cast<std::int16_t>(value);
}

}  // namespace dialdex::toolkit
