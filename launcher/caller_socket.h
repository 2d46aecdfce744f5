#pragma once
// A host that hands the door the caller's socket says so in DOOR32.SYS: comm
// type 2 with the socket's descriptor on line 2 (stdio then plays no part).
#include "launcher/drop_file.h"

namespace dialdex::launcher {

// The descriptor the drop file names, when it is telnet and names an open
// socket; else -1 (the door keeps stdio).
int CallerSocket(const DropFile& drop);

// That socket kept open across exec, for the door (DIALDEX_LINE_FD); -1
// without one.
int PassCallerSocket(const DropFile& drop);

}  // namespace dialdex::launcher
