/*
 * Keeps reading the configuration apart from acting on it: the outcome travels as a value until it
 * is adopted or ends the door.
 */
#include "door/load_door_config.h"

#include "door/kill_access_setting.h"
#include "platform/pc/halt.h"

namespace dialdex::door {

DoorConfigRead ReadStartUpConfig() {
  DoorConfigRead read;
  read.error = toolkit::ReadDoorConfig(kDoorConfigName, read.values, &read.failedStep);
  return read;
}

void LoadDoorConfig(const DoorConfigRead& read, toolkit::DoorConfig& config) {
  if (read.error != 0) platform::RunError(read.error, read.failedStep, kDoorConfigName);
  // Reached only after a good read, since RunError ends the door.
  config = read.values;
}

host::HostOptions HostOptionsFrom(const toolkit::DoorConfig& config, const std::string& slbbs) {
  // Values are matched by position, so their order must follow HostOptions.
  return host::HostOptions{config.hostPath, slbbs, KillAccessFromSetting(config.killAccess)};
}

}  // namespace dialdex::door
