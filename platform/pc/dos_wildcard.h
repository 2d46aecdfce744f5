#pragma once
// DOS find-first name matching: the pattern and the name are compared as name
// and extension (split at the last dot), without regard to letter case; '*'
// matches the rest of its part, '?' one character or the end of the part,
// and "*.*" every name, with or without an extension.
#include <string_view>

namespace dialdex::platform {

[[nodiscard]] bool DosMatch(std::string_view pattern, std::string_view name);
[[nodiscard]] bool HasWildcards(std::string_view name);

}  // namespace dialdex::platform
