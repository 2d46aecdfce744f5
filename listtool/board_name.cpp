#include "listtool/board_name.h"

#include "host/host_config.h"
#include "platform/pc/dos_file.h"
#include "platform/pc/halt.h"
#include "toolkit/door_config.h"

namespace dialdex::listtool {
namespace {

constexpr char kDoorConfigName[] = "dialdex.cfg";
constexpr std::size_t kHostPathLength = 60;

}  // namespace

BoardNameLookup FindBoardName() {
  BoardNameLookup result;
  toolkit::DoorConfig config;
  // Without a door configuration the host directory is empty and SLBBS
  // decides, as for a door configured with an empty first line.
  if (int e = toolkit::ReadDoorConfig(kDoorConfigName, config);
      e != 0 && e != platform::dos_error::kFileNotFound) {
    platform::RunError(e, "read", kDoorConfigName);
  }

  const host::HostConfigLocation where = host::LocateHostConfig(config.hostPath.substr(0, kHostPathLength));
  const std::string name = where.hostDir + "CONFIG.SL2";
  if (!where.found) {
    result.note = "no " + name + " found; the board name is empty (give --board-name)";
    return result;
  }
  if (where.size != static_cast<std::int64_t>(host::kHostConfigSize)) {
    result.problem = name + " is not a host configuration of this version (wrong size)";
    return result;
  }

  host::HostConfig hostConfig;
  platform::DosFile file;
  if (int e = file.OpenRead(name); e != 0) platform::RunError(e, "open", name);
  if (int e = file.ReadExact(hostConfig.image.data(), hostConfig.image.size()); e != 0)
    platform::RunError(e, "read", name);
  if (int e = file.Close(); e != 0) platform::RunError(e, "close", name);
  if (hostConfig.Word(host::config_offset::version) < host::kRequiredVersion) {
    result.problem = name + " is not a host configuration of this version";
    return result;
  }
  result.name = hostConfig.boardName();
  return result;
}

}  // namespace dialdex::listtool
