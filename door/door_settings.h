#pragma once
// What the door is configured by beyond DIALDEX.CFG, as its main reads it
// once from the environment its host (or the launcher) gave it.
#include <array>
#include <string>
#include <vector>

#include "platform/pc/pc_settings.h"
#include "platform/terminal/terminal_settings.h"

namespace dialdex::door {

// The sysop's optional features, each on when its variable is exactly "yes".
struct DoorSwitches {
  bool askAddress = false;     // DIALDEX_ASK_ADDRESS: Add and Edit ask for an internet address
  bool offerSyncterm = false;  // DIALDEX_OFFER_SYNCTERM: List packs a SyncTERM directory too
  bool lineRecodes = false;    // DIALDEX_LINE_RECODES: the host re-encodes the line's bytes
  bool cleanLine = false;      // DIALDEX_CLEAN_LINE: the line carries every byte as sent
};

struct DoorSettings {
  std::string slbbs;           // SLBBS: the host's directory, where DIALDEX.CFG names none
  bool hasCaller = false;      // DIALDEX_CALLER: the caller the launcher hands over
  std::string caller;
  DoorSwitches switches;
  // What the children get of the door's own: PATH and HOME, and the
  // dosadapt the adapter scripts are to run (DIALDEX_DOSADAPT).
  std::string path, home, dosadapt;
  // Built by the main (ChildEnvironmentOf), not read.
  std::vector<std::string> childEnvironment;
};

inline constexpr std::array<const char*, 9> kDoorVariables = {
    "SLBBS",     "DIALDEX_CALLER", "DIALDEX_ASK_ADDRESS", "DIALDEX_OFFER_SYNCTERM", "DIALDEX_LINE_RECODES",
    "DIALDEX_CLEAN_LINE", "PATH", "HOME", "DIALDEX_DOSADAPT"};

DoorSettings ReadDoorSettings(const platform::EnvironmentLookup& lookup);

// The environment every child of the door starts from: PATH, HOME, TERM, the
// locale, and of the door's settings what the adapters document (dosadapt,
// the drives, strict modes, the log). Nothing else the door inherited.
std::vector<std::string> ChildEnvironmentOf(const DoorSettings& door, const platform::PcSettings& pc,
                                            const platform::TerminalSettings& terminal);

}  // namespace dialdex::door
