#pragma once
// The sysop log: one line per event (session start and end, refusals,
// run-time and shared-file errors, failed or ended children) appended to the
// file the program's DIALDEX_LOG names (pc_settings.h); no log when it is unset or empty. Each line is
//   2026-12-23T10:55:00 node 1 dialdex: <event>
// (the node from DIALDEX_NODE, "-" without one) and goes out with O_APPEND in
// one write, so the lines of several nodes never interleave. Control bytes
// (C0, DEL and C1) of an event show as blanks. Logging never fails the
// program: a log that cannot be written (a link, a FIFO, a device, a file
// with a second name) is passed over.
#include <string>
#include <string_view>

namespace dialdex::platform {

// The line as it is written, without its line end (for tests).
std::string SysopLogLine(std::string_view event);

void LogEvent(std::string_view event);

// The program's log file, "" when there is no log.
std::string SysopLogFile();

}  // namespace dialdex::platform
