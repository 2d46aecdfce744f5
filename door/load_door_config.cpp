#include "door/load_door_config.h"

#include <string>

#include "door/kill_access_setting.h"
#include "platform/pc/dos_file.h"
#include "platform/pc/halt.h"
#include "toolkit/text.h"

namespace dialdex::door {

void LoadDoorConfig(toolkit::DoorConfig& config) {
  static constexpr char kName[] = "dialdex.cfg";
  platform::TextReader reader;
  if (int e = reader.Open(kName); e != 0) platform::RunError(e, "open", kName);
  toolkit::DoorConfig read;
  for (std::string* value : read.Lines()) {
    if (!reader.ReadLine(*value)) break;  // missing lines stay empty
  }
  if (int e = reader.Error(); e != 0) platform::RunError(e, "read", kName);
  if (int e = reader.Close(); e != 0) platform::RunError(e, "close", kName);
  config = std::move(read);
}

host::HostOptions HostOptionsFrom(const toolkit::DoorConfig& config) {
  return host::HostOptions{config.hostPath, KillAccessFromSetting(config.killAccess)};
}

}  // namespace dialdex::door
