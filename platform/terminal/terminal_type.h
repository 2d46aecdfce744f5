#pragma once
// The charset a caller's terminal type stands for. Linux terminal emulators
// announce themselves (xterm-256color, linux, screen, tmux, putty, ...) and
// take UTF-8; BBS terminals announce ANSI, ANSI-BBS, PCANSI, their own name
// or nothing, and take raw CP437.
#include <string_view>

#include "platform/terminal/charset.h"

namespace dialdex::platform {

// Letter case does not count: telnet clients often send the type in capitals.
Charset CharsetForTerminalType(std::string_view type);

}  // namespace dialdex::platform
