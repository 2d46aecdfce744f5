#pragma once
// The door's one reading of its configuration file, at start-up, and the
// step of the main flow that takes its values.
#include <string_view>

#include "host/host_options.h"
#include "platform/pc/dos_file.h"
#include "toolkit/door_config.h"

namespace dialdex::door {

// DIALDEX.CFG as the door names it, in its reads and in its errors (DOS names
// match whatever the case).
inline constexpr std::string_view kDoorConfigName = "dialdex.cfg";

// The file as it was read: its values, or why they could not be read.
struct DoorConfigRead {
  toolkit::DoorConfig values;
  platform::DosResult error;     // 0 when read
  std::string_view failedStep;  // "open", "read" or "close" on a failure
};

// Reads the file from the current directory; a failure is kept, not reported.
DoorConfigRead ReadStartUpConfig();
// Hands over the values read. A failed read ends the door with its run-time
// I/O error (2 when the file was missing): the main flow reports it only
// after the welcome screen, though the file was read before it.
void LoadDoorConfig(const DoorConfigRead& read, toolkit::DoorConfig& config);
// The part of the configuration the host side works with; a kill access
// that is no number 0-32767 is no level at all (and a warning in the log).
host::HostOptions HostOptionsFrom(const toolkit::DoorConfig& config, const std::string& slbbs = "");

}  // namespace dialdex::door
