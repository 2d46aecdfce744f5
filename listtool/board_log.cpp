/*
 * Keeps a sysop log already chosen, otherwise names one beside the list.
 */
#include "listtool/board_log.h"

#include <filesystem>

#include "platform/pc/pc_settings.h"
#include "platform/pc/sysop_log.h"

namespace dialdex::listtool {

void UseBoardLog(const std::string& dataDir, bool create) {
  if (!platform::SysopLogFile().empty()) return;
  const std::string beside = dataDir + "DIALDEX.LOG";
  std::error_code ec;
  // Passing ec turns a failed lookup into false instead of an exception.
  if (!create && !std::filesystem::is_regular_file(beside, ec)) return;
  platform::SetSysopLog(beside, platform::InstalledPcSettings().node);
}

}  // namespace dialdex::listtool
