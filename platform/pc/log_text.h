#pragma once
// Text from callers and files as it goes into the sysop log: always one line
// and never a terminal sequence, whatever it holds.
#include <string>
#include <string_view>

namespace dialdex::platform {

// Control bytes (below 32, and DEL) become caret notation: ESC is "^[", a
// line feed "^J", DEL "^?"; a caret itself is doubled so that the notation
// cannot be faked. Other bytes are kept.
std::string VisibleText(std::string_view text);

}  // namespace dialdex::platform
