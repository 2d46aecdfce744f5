#pragma once
// What the door trusts, checked before it reads, writes or runs anything:
// DIALDEX.CFG (one spelling of it) and the working directory, the data
// directory, the host directory, the list directory, the directories of the
// archivers and of the transfer drivers, and the sysop log's directory.
#include <string>
#include <vector>

#include "door/load_door_config.h"
#include "platform/pc/strict_modes.h"
#include "toolkit/door_config.h"

namespace dialdex::door {

// 0 when all pass (or strict modes are off), else the refusal's exit code,
// reported on stderr and in the log. DIALDEX.CFG is checked before it is
// read, and the directories it names after: `config` receives that reading,
// the door's only one, whatever its outcome (none after a refusal of the
// file itself).
[[nodiscard]] int CheckTrustedPaths(const std::string& dataPrefix, DoorConfigRead& config, const std::string& slbbs);

// The directories DIALDEX.CFG names that the door trusts: the host's (the
// setting, else `slbbs`), the list's, the archivers' and the drivers'.
std::vector<platform::TrustedPath> ConfigTrustedPaths(const toolkit::DoorConfig& config, const std::string& slbbs);

}  // namespace dialdex::door
