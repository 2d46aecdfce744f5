#include "door/load_door_config.h"

#include <string_view>

#include "door/kill_access_setting.h"
#include "platform/pc/dos_file.h"
#include "platform/pc/halt.h"
#include "toolkit/text.h"

namespace dialdex::door {

void LoadDoorConfig(toolkit::DoorConfig& config) {
  static constexpr char kName[] = "dialdex.cfg";
  std::string_view step;
  if (auto e = toolkit::ReadDoorConfig(kName, config, &step); e != 0) platform::RunError(e, step, kName);
}

host::HostOptions HostOptionsFrom(const toolkit::DoorConfig& config) {
  return host::HostOptions{config.hostPath, KillAccessFromSetting(config.killAccess)};
}

}  // namespace dialdex::door
