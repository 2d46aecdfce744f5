#include "door/trusted_paths.h"

#include <cstdlib>
#include <filesystem>
#include <vector>

#include "platform/pc/strict_modes.h"
#include "toolkit/door_config.h"

namespace dialdex::door {
namespace {

using platform::Trusted;
using platform::TrustedHostPath;

// The directory of the files a setting is joined to by plain concatenation
// ("" is the working directory).
platform::TrustedPath Directory(const std::string& dosPrefix) {
  const std::string file = TrustedHostPath(dosPrefix + "X");
  if (file.empty()) return {"", Trusted::kDirectory};  // maps nowhere: the door's own error
  const std::filesystem::path dir = std::filesystem::path(file).parent_path();
  return {dir.empty() ? "." : dir.string(), Trusted::kDirectory};
}

// The host's directory as the door looks for it: the setting, else SLBBS
// (a directory either way, separator or not).
std::string HostDirectory(const toolkit::DoorConfig& config) {
  const char* slbbs = std::getenv("SLBBS");
  std::string dir = !config.hostPath.empty() ? config.hostPath : (slbbs != nullptr ? slbbs : "");
  if (!dir.empty() && dir.back() != '\\' && dir.back() != '/' && dir.back() != ':') dir += '\\';
  return dir;
}

}  // namespace

int CheckTrustedPaths(const std::string& dataPrefix) {
  if (int e = platform::CheckSettingsFile(".", "DIALDEX.CFG"); e != 0) return e;
  std::vector<platform::TrustedPath> paths = {Directory(dataPrefix),
                                              {platform::SysopLogDirectory(), Trusted::kDirectory}};
  // A configuration that cannot be read is the door's own error to report.
  toolkit::DoorConfig config;
  if (toolkit::ReadDoorConfig("DIALDEX.CFG", config) == 0) {
    for (const std::string& dir :
         {HostDirectory(config), config.archivedListPath, config.archiverPath, config.protocolPath}) {
      if (!dir.empty()) paths.push_back(Directory(dir));
    }
  }
  return platform::EnforceStrictModes(paths);
}

}  // namespace dialdex::door
