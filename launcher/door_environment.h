#pragma once
// The door's whole environment, built by the launcher from what it decided:
// the caller, the node, the board's settings. Of what the launcher itself
// inherited, only PATH, HOME, TERM and the locale reach the door; a variable
// a caller's session could carry (DIALDEX_*, BASH_ENV, ENV, LD_*, ...) never
// does.
#include <string>
#include <vector>

#include "host/caller_info.h"
#include "launcher/drop_file.h"
#include "launcher/host_files.h"
#include "launcher/settings.h"

namespace dialdex::launcher {

struct DoorHandOver {
  host::CallerInfo caller;
  std::string logFile;        // absolute, "" for no log
  int node = 0;
  int lineFd = -1;            // the caller's socket, or -1
  std::string callerAddress;  // "" when none is known
};

// The variables of the launcher's own environment the door is given.
inline constexpr const char* kPassedToDoor[] = {"PATH", "HOME", "TERM", "LC_ALL", "LC_CTYPE", "LANG"};

// NAME=value entries, for execve.
std::vector<std::string> DoorEnvironment(const LauncherSettings& settings, const DropFile& drop,
                                         const NodeLayout& layout, const DoorHandOver& handOver);

}  // namespace dialdex::launcher
