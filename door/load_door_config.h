#pragma once
// The door's read of its configuration file at start-up.
#include "host/host_options.h"
#include "toolkit/door_config.h"

namespace dialdex::door {

// Reads "dialdex.cfg" from the current directory; any failure ends the door
// with the run-time I/O error (2 when the file is missing).
void LoadDoorConfig(toolkit::DoorConfig& config);
// The part of the configuration the host side works with; a kill access
// that is no number 0-32767 is no level at all (and a warning in the log).
host::HostOptions HostOptionsFrom(const toolkit::DoorConfig& config);

}  // namespace dialdex::door
