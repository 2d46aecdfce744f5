#pragma once
// dialdex-list: the list file as data for sysops (export, import, check).
#include <iosfwd>

namespace dialdex::listtool {

// The whole program; answers the exit code. Run-time file errors end it
// through platform::Halt, as in the door.
int RunListTool(int argc, char** argv, std::istream& in, std::ostream& out, std::ostream& err);

struct ToolOptions;
// export: the list in o.format on `out`, notes and problems on `err`.
int ExportList(const ToolOptions& o, std::ostream& out, std::ostream& err);

}  // namespace dialdex::listtool
