#pragma once
// dialdex-list: the list file as data for sysops (export, import, check).
#include <iosfwd>

namespace dialdex::listtool {

// The whole program; answers the exit code. Run-time file errors end it
// through platform::Halt, as in the door.
int RunListTool(int argc, char** argv, std::istream& in, std::ostream& out, std::ostream& err);

}  // namespace dialdex::listtool
