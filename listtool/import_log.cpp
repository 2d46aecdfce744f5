#include "listtool/import_log.h"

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

// DIALDEX_LOG, else DIALDEX.LOG beside the list when there is one.
static bool FindBoardLog(const std::string& dataDir) {
  const char* set = std::getenv("DIALDEX_LOG");
  if (set != nullptr && *set != '\0') return true;
  const std::string beside = dataDir + "DIALDEX.LOG";
  std::error_code ec;
  if (!std::filesystem::is_regular_file(beside, ec)) return false;
  ::setenv("DIALDEX_LOG", beside.c_str(), 1);
  return true;
}

void LogImport(const std::string& dataDir, std::string_view file, const ImportOutcome& outcome,
               std::string_view source) {
  if (!FindBoardLog(dataDir)) return;
  std::string event = ImportEvent(file, outcome, AccountName(), platform::CallerAddress());
  if (!source.empty()) event += ", source " + platform::VisibleText(source);
  if (outcome.leftOut > 0) event += ", " + std::to_string(outcome.leftOut) + " left out";
  platform::LogEvent(event);
}

void LogUpdate(const std::string& dataDir, std::string_view source, std::string_view location,
               const UpdateOutcome& o) {
  if (!FindBoardLog(dataDir)) return;
  const std::string name = source.empty() ? std::string("(no name)") : platform::VisibleText(source);
  std::string event = "import --update source " + name + " \"" + platform::VisibleText(location) + "\": " +
                      std::to_string(o.read) + " read, " + std::to_string(o.added) + " added, " +
                      std::to_string(o.updated) + " updated, " + std::to_string(o.markedGone) + " marked gone, " +
                      std::to_string(o.removed) + " removed, " + std::to_string(o.refused) + " refused, " +
                      std::to_string(o.clashes + o.ownKept) + " clashes, " + std::to_string(o.leftOut) +
                      " left out, by \"" + platform::VisibleText(AccountName()) + "\"";
  platform::LogEvent(event);
  for (const std::string& change : o.changes) platform::LogEvent("source " + name + ": " + change);
}

}  // namespace dialdex::listtool
