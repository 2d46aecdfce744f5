#pragma once
// dialdex-list: the list file as data for sysops (export, import, check).
#include <functional>
#include <iosfwd>
#include <string>
#include <vector>

namespace dialdex::listtool {

// The `source = ...` values of the board's settings for a data prefix, as the
// program's main finds them (the settings belong to the launcher).
struct SourceSettingsRead {
  std::vector<std::string> values;
  std::string error;  // one line when the settings could not be read
  int code = 0;       // the exit code then, 0 for the usual one
};
using SourceSettingsReader = std::function<SourceSettingsRead(const std::string& dataDir)>;

// The whole program; answers the exit code. Run-time file errors end it
// through platform::Halt, as in the door. Without a reader, a board has no
// sources set. slbbs: the host's directory from SLBBS, as the main read it.
int RunListTool(int argc, char** argv, std::istream& in, std::ostream& out, std::ostream& err,
                const SourceSettingsReader& readSources = [](const std::string&) { return SourceSettingsRead{}; },
                const std::string& slbbs = "");

struct ToolOptions;
// export: the list in o.format on `out`, notes and problems on `err`.
int ExportList(const ToolOptions& o, std::ostream& out, std::ostream& err);

}  // namespace dialdex::listtool
