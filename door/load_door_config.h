#pragma once
// The door's read of its configuration file at start-up.
#include "host/host_options.h"
#include "toolkit/door_config.h"

namespace dialdex::door {

// Reads "dialdex.cfg" from the current directory; any failure ends the door
// with the run-time I/O error (2 when the file is missing).
void LoadDoorConfig(toolkit::DoorConfig& config);
// The part of the configuration the host side works with; the kill access
// is read as a number the way every number the door reads is.
host::HostOptions HostOptionsFrom(const toolkit::DoorConfig& config);

}  // namespace dialdex::door
