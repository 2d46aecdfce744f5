#pragma once
// The sysop log as the launcher sets it up: the file log_file names (taken
// from the data directory when relative; none when empty), exported with the
// node number so that the launcher's own lines and the door's go to it.
#include <string>

#include "launcher/drop_file.h"
#include "launcher/settings.h"

namespace dialdex::launcher {

// Absolute; "" when the settings turn the log off.
std::string SysopLogPath(const LauncherSettings& settings, const std::string& dataDir);

// The launcher's own log lines go there ("": none), for that node.
void UseSysopLog(const std::string& logPath, int node);

// "session start: caller ANN CALLER, comm type 2 (telnet), time limit 45 minutes"
// A caller the host cannot name is marked, as the door marks them, and the
// address they call from follows where one is known:
// "session start: caller GUEST (anonymous) from 192.0.2.7, comm type 2 ...".
std::string SessionStartEvent(const DropFile& drop, const std::string& callerName, bool anonymous = false,
                              const std::string& address = "");

}  // namespace dialdex::launcher
