#include "door/trusted_paths.h"

#include <vector>

#include "platform/pc/strict_modes.h"
#include "toolkit/door_config.h"

namespace dialdex::door {
namespace {

using platform::Trusted;
using platform::TrustedPrefixDirectory;

// The host's directory as the door looks for it: the setting, else SLBBS
// (a directory either way, separator or not).
std::string HostDirectory(const toolkit::DoorConfig& config, const std::string& slbbs) {
  std::string dir = !config.hostPath.empty() ? config.hostPath : slbbs;
  if (!dir.empty() && dir.back() != '\\' && dir.back() != '/' && dir.back() != ':') dir += '\\';
  return dir;
}

}  // namespace

int CheckTrustedPaths(const std::string& dataPrefix, DoorConfigRead& config, const std::string& slbbs) {
  if (int e = platform::CheckSettingsFile(".", kDoorConfigName); e != 0) return e;
  config = ReadStartUpConfig();
  std::vector<platform::TrustedPath> paths = {TrustedPrefixDirectory(dataPrefix),
                                              {platform::SysopLogDirectory(), Trusted::kDirectory}};
  // A configuration that cannot be read names no directories; the door
  // reports the failure itself, later in its main flow.
  if (config.error == 0) {
    for (platform::TrustedPath& p : ConfigTrustedPaths(config.values, slbbs)) paths.push_back(std::move(p));
  }
  return platform::EnforceStrictModes(paths);
}

std::vector<platform::TrustedPath> ConfigTrustedPaths(const toolkit::DoorConfig& values, const std::string& slbbs) {
  std::vector<platform::TrustedPath> paths;
  for (const std::string& dir :
       {HostDirectory(values, slbbs), values.archivedListPath, values.archiverPath, values.protocolPath}) {
    if (!dir.empty()) paths.push_back(TrustedPrefixDirectory(dir));
  }
  return paths;
}

}  // namespace dialdex::door
