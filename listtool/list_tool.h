#pragma once
// dialdex-list: the list file as data for sysops (export, import, check).
#include <iosfwd>
#include <string>

namespace dialdex::listtool {

// The whole program; answers the exit code. Run-time file errors end it
// through platform::Halt, as in the door.
// slbbs: the host's directory from SLBBS, as the main read it.
int RunListTool(int argc, char** argv, std::istream& in, std::ostream& out, std::ostream& err,
                const std::string& slbbs = "");

struct ToolOptions;
// export: the list in o.format on `out`, notes and problems on `err`.
int ExportList(const ToolOptions& o, std::ostream& out, std::ostream& err);

}  // namespace dialdex::listtool
