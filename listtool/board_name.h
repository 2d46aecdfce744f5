#pragma once
// The board's name for the exported list when none is given: from the host's
// CONFIG.SL2, found as the door finds it (the host directory on the first
// line of dialdex.cfg in the current directory, else SLBBS); without host
// files, the board_name of the launcher's settings in the current directory,
// which the launcher writes into the host files the door reads; else the
// board_name of the settings beside the list (boardDir, the data prefix),
// so that a run from elsewhere names the board too.
#include <string>

namespace dialdex::listtool {

struct BoardNameLookup {
  std::string name;      // CP437, at full stored length; empty when not found
  std::string note;      // why the name is empty (no host files), for stderr
  std::string problem;   // host files the door would refuse; no name then
};

// Reads only; a file error ends the program with its run-time error.
BoardNameLookup FindBoardName(const std::string& boardDir = "", const std::string& slbbs = "");

}  // namespace dialdex::listtool
