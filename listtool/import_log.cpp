#include "listtool/import_log.h"

#include "platform/pc/pc_settings.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include "platform/pc/caller_address.h"
#include "platform/pc/log_text.h"
#include "platform/pc/sysop_log.h"

namespace dialdex::listtool {
namespace {

std::string AccountName() {
  if (const passwd* pw = getpwuid(getuid()); pw != nullptr && pw->pw_name != nullptr) return pw->pw_name;
  return "uid " + std::to_string(getuid());
}

}  // namespace

std::string ImportEvent(std::string_view file, const ImportOutcome& outcome, std::string_view user,
                        std::string_view address) {
  std::string event = "import \"" + platform::VisibleText(file) + "\": " + std::to_string(outcome.read) + " read, " +
                      std::to_string(outcome.added) + " added, " + std::to_string(outcome.refused) + " refused, " +
                      std::to_string(outcome.cut) + " cut, by \"" + platform::VisibleText(user) + "\"";
  if (!address.empty()) event += " from " + platform::VisibleText(address);
  return event;
}

void LogImport(const std::string& dataDir, std::string_view file, const ImportOutcome& outcome) {
  if (platform::SysopLogFile().empty()) {
    const std::string beside = dataDir + "DIALDEX.LOG";
    std::error_code ec;
    if (!std::filesystem::is_regular_file(beside, ec)) return;
    platform::SetSysopLog(beside, platform::InstalledPcSettings().node);
  }
  platform::LogEvent(ImportEvent(file, outcome, AccountName(), platform::CallerAddress()));
}

}  // namespace dialdex::listtool
