#pragma once
// dialdex-session --check: what a sysop runs before opening the board. Each
// set-up mistake a caller would otherwise meet is one line saying what is
// wrong and how to mend it.
#include <optional>
#include <string>
#include <vector>

#include "launcher/settings.h"

namespace dialdex::launcher {

// The systemd socket unit the node count is held against when it is there
// (DIALDEX_SOCKET_UNIT names another).
inline constexpr char kSocketUnit[] = "/etc/systemd/system/dialdex.socket";

// The faults of the board in dataDir with these settings, as the door's user
// (the one running the check) finds them; empty when the board is ready.
// Reads DIALDEX.CFG in dataDir as the door will; works in dataDir as the
// door does (the working directory is changed to it). Every directory and
// file the session and the door trust is checked as they check it (strict
// modes), each fault with the mend of what is wrong. `warnings` receives
// what works but is better not so (archives made in the data directory);
// `toldFaults` are strict-modes faults (StrictFault::Line) said already.
std::vector<std::string> BoardFaults(const LauncherSettings& settings, const std::string& dataDir,
                                     const std::string& socketUnit, std::vector<std::string>* warnings = nullptr,
                                     const std::vector<std::string>& toldFaults = {});

// The whole check: the settings found as for a session (a fault of the
// settings file itself is told, and the file read all the same for the
// rest), the faults on stdout one a line, then the warnings (or that the
// board is ready); 0 when ready, else 1.
// socketUnit: the systemd socket unit to look at, "" for the packaged one
// (DIALDEX_SOCKET_UNIT, as the main read it).
int RunBoardCheck(const std::optional<std::string>& settingsPath, const std::string& dataDir,
                  const std::string& socketUnit);

// The MaxConnections of a socket unit's text (systemd's 64 when unset);
// none when it accepts no connections of its own (Accept=no).
int SocketUnitConnections(const std::string& unitText);

}  // namespace dialdex::launcher
