#pragma once
// A test sets the program's variables as a sysop would, in the environment,
// and installs them as a main does.
#include <cstdlib>

#include "platform/pc/pc_settings.h"
#include "platform/terminal/terminal_settings.h"

namespace dialdex::test_support {

inline const char* Getenv(const char* name) { return std::getenv(name); }

// After a change to DIALDEX_LOG, DIALDEX_DRIVE_*, DIALDEX_STRICT_MODES, ...
inline void ReloadPcSettings() { platform::InstallPcSettings(platform::ReadPcSettings(Getenv)); }

inline platform::TerminalSettings TerminalSettingsNow() { return platform::ReadTerminalSettings(Getenv); }

}  // namespace dialdex::test_support
