#pragma once
// The way in and out of both full-screen programs: the caller's terminal and
// the screen are set up, the program runs, and whatever way
// it ends (Halt, an unexpected exception) the last picture reaches the
// terminal before it is given back, and the exit code comes back.
#include <functional>

#include "platform/terminal/crt.h"
#include "platform/terminal/terminal.h"

namespace dialdex::toolkit {

// Returns the program's exit code when it ends without Halt.
using FullScreenProgram = std::function<int(platform::Terminal&, platform::Crt&)>;

// program names the one line on stderr for an unexpected exception (exit 1);
// the terminal is set up as the program's main read its settings.
int RunFullScreen(const char* program, const platform::TerminalSettings& settings, const FullScreenProgram& run);

}  // namespace dialdex::toolkit
