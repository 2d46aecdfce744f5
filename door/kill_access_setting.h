#pragma once
// The door's reading of the kill access setting: a setting that is no level
// closes the list to every caller but an entry's enterer and its sysop, and
// says so once in the sysop log.
#include <cstdint>
#include <optional>
#include <string_view>

namespace dialdex::door {

std::optional<std::int16_t> KillAccessFromSetting(std::string_view text);

}  // namespace dialdex::door
