#include "listtool/board_name.h"

#include <sstream>
#include <optional>
#include <string_view>

#include "host/host_config.h"
#include "platform/pc/bounded_read.h"
#include "platform/pc/dos_file.h"
#include "platform/pc/halt.h"
#include "toolkit/door_config.h"

namespace dialdex::listtool {
namespace {

constexpr char kDoorConfigName[] = "dialdex.cfg";
constexpr char kSessionSettingsName[] = "dialdex-session.cfg";
constexpr std::size_t kHostPathLength = 60;
constexpr std::size_t kSessionSettingsLimit = 64 * 1024;

std::string_view Trimmed(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
  return s;
}

// The board_name a session launcher gives the door's host files, from its
// settings in the current directory (the last one counts, as for the
// launcher). Read here without the launcher's parser, which the list tool
// does not reach.
std::optional<std::string> SessionBoardName(const std::string& file) {
  // Typed and bounded as the launcher reads it: whatever sits at the name.
  std::istringstream in(platform::ReadBoundedFile(file, kSessionSettingsLimit).bytes);
  std::optional<std::string> name;
  for (std::string line; std::getline(in, line);) {
    const std::string_view text = Trimmed(line);
    const std::size_t eq = text.find('=');
    if (text.empty() || text[0] == '#' || eq == std::string_view::npos) continue;
    if (Trimmed(text.substr(0, eq)) == "board_name") name = std::string(Trimmed(text.substr(eq + 1)));
  }
  return name;
}

}  // namespace

BoardNameLookup FindBoardName(const std::string& boardDir, const std::string& slbbs) {
  BoardNameLookup result;
  toolkit::DoorConfig config;
  // Without a door configuration the host directory is empty and SLBBS
  // decides, as for a door configured with an empty first line.
  if (int e = toolkit::ReadDoorConfig(kDoorConfigName, config);
      e != 0 && e != platform::dos_error::kFileNotFound) {
    platform::RunError(e, "read", kDoorConfigName);
  }

  const host::HostConfigLocation where = host::LocateHostConfig(config.hostPath.substr(0, kHostPathLength), slbbs);
  const std::string name = where.hostDir + "CONFIG.SL2";
  if (!where.found) {
    // A board run through the launcher: the name it writes into the host's
    // files for every session.
    if (std::optional<std::string> session = SessionBoardName(kSessionSettingsName)) {
      result.name = *session;
      return result;
    }
    // Run elsewhere (from cron, or the sysop's home): the board's own settings
    // beside its list.
    if (!boardDir.empty()) {
      if (std::optional<std::string> session = SessionBoardName(boardDir + kSessionSettingsName)) {
        result.name = *session;
        return result;
      }
    }
    result.note = "no " + name + " found nor a board_name in " + kSessionSettingsName +
                  (boardDir.empty() ? std::string() : " here or in " + boardDir) +
                  "; the board name is empty (give --board-name)";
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
