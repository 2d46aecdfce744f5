#include "door/list_dir_check.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "list/list_dir_lock.h"
#include "door/screen_steps.h"
#include "platform/pc/dos_file.h"
#include "platform/pc/halt.h"
#include "platform/pc/sysop_log.h"

namespace dialdex::door {

std::optional<std::string> ListDirFault(const toolkit::DoorConfig& config) {
  // The setting is a DOS-style prefix: the lock file's name resolves through it.
  const std::string dir = config.archivedListPath.empty() ? "the current directory" : config.archivedListPath;
  const platform::ResolvedName lock = platform::ResolveDosName(list::ListDirLockName(config.archivedListPath), true);
  // A name refused under the link rule is no set-up mistake: opening the lock
  // ends the door with that refusal and its reason, as for any planted name.
  if (lock.error == platform::dos_error::kAccessDenied) return std::nullopt;
  if (lock.error != 0)
    return "the archived list directory " + dir + " cannot be used: " + std::string(platform::DosErrorText(lock.error));
  const std::string host = std::filesystem::path(lock.hostPath).parent_path().string();
  if (::access(host.empty() ? "." : host.c_str(), W_OK | X_OK) != 0)
    return "the archived list directory " + dir + " is not writable by the door: " + std::strerror(errno);
  return std::nullopt;
}

bool ListDirReady(DoorContext& ctx) {
  const std::optional<std::string> fault = ListDirFault(ctx.config);
  if (!fault) return true;
  platform::LogEvent("the list could not be packed: " + *fault);
  PrepareBarRow(ctx.crt);
  ctx.crt.Write(kListNotPackedText);
  ctx.crt.ReadKey();
  return false;
}

}  // namespace dialdex::door
