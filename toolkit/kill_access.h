#pragma once
// The "Access to Kill Entry" setting read as a level. Only a plain number
// 0-32767 is a level: empty text, "1OO" or "-5" would otherwise read as 0
// (or less) and let every caller edit and kill every entry.
#include <cstdint>
#include <optional>
#include <string_view>

namespace dialdex::toolkit {

inline constexpr std::int16_t kMaxKillAccess = 32767;

// Blanks around the digits are allowed; none when the text is no level.
std::optional<std::int16_t> KillAccessLevel(std::string_view text);

}  // namespace dialdex::toolkit
