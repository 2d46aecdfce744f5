#include "listtool/import_log.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include "list/entry_changes.h"
#include "platform/pc/caller_address.h"
#include "platform/pc/log_text.h"
#include "platform/pc/sysop_log.h"

namespace dialdex::listtool {
namespace {

std::string AccountName() {
  if (const passwd* pw = getpwuid(getuid()); pw != nullptr && pw->pw_name != nullptr) return pw->pw_name;
  return "uid " + std::to_string(getuid());
}

std::string Quoted(std::string_view text) { return "\"" + platform::VisibleText(text) + "\""; }

// The board's log: DIALDEX_LOG, else DIALDEX.LOG beside the list when the
// board keeps one there. False when there is none.
bool UseBoardLog(const std::string& dataDir) {
  const char* set = std::getenv("DIALDEX_LOG");
  if (set != nullptr && *set != '\0') return true;
  const std::string beside = dataDir + "DIALDEX.LOG";
  std::error_code ec;
  if (!std::filesystem::is_regular_file(beside, ec)) return false;
  ::setenv("DIALDEX_LOG", beside.c_str(), 1);
  return true;
}

}  // namespace

std::string ToolUserText(std::string_view user, std::string_view address) {
  std::string text = "by " + Quoted(user);
  if (!address.empty()) text += " from " + platform::VisibleText(address);
  return text;
}

std::string ImportEvent(std::string_view file, const ImportOutcome& outcome, std::string_view user,
                        std::string_view address) {
  return "import " + Quoted(file) + ": " + std::to_string(outcome.read) + " read, " +
         std::to_string(outcome.added) + " added, " + std::to_string(outcome.refused) + " refused, " +
         std::to_string(outcome.cut) + " cut, " + ToolUserText(user, address);
}

std::vector<std::string> UpdateEvents(std::string_view file, const UpdateOutcome& outcome, std::string_view user,
                                      std::string_view address) {
  const std::string head = "import --update " + Quoted(file) + ": ";
  const std::string by = ToolUserText(user, address);
  std::vector<std::string> events;
  for (const EntryChange& c : outcome.changes) {
    if (c.added) continue;  // counted below, as a plain import counts them
    events.push_back(head + "edit " + list::EntryText(c.before) + " " + by + ": " +
                     list::EntryChanges(c.before, c.after, c.addressBefore, c.addressAfter));
  }
  events.push_back(head + std::to_string(outcome.read) + " read, " + std::to_string(outcome.added) + " added, " +
                   std::to_string(outcome.updated) + " updated, " + std::to_string(outcome.unchanged) +
                   " unchanged, " + std::to_string(outcome.ownKept) + " this board's own (not changed), " +
                   std::to_string(outcome.refused) + " refused, " + std::to_string(outcome.cut) + " cut, " + by);
  return events;
}

std::string PruneEvent(const list::BbsRecord& entry, std::string_view address, std::string_view why,
                       std::string_view user, std::string_view addressOfUser) {
  std::string event = "prune removed " + list::EntryText(entry) + " " + ToolUserText(user, addressOfUser) + ": ";
  if (!address.empty()) event += "address " + Quoted(address) + ", ";
  return event + platform::VisibleText(why);
}

void LogImport(const std::string& dataDir, std::string_view file, const ImportOutcome& outcome) {
  if (UseBoardLog(dataDir)) platform::LogEvent(ImportEvent(file, outcome, AccountName(), platform::CallerAddress()));
}

void LogUpdate(const std::string& dataDir, std::string_view file, const UpdateOutcome& outcome) {
  if (!UseBoardLog(dataDir)) return;
  for (const std::string& event : UpdateEvents(file, outcome, AccountName(), platform::CallerAddress()))
    platform::LogEvent(event);
}

void LogPruned(const std::string& dataDir, const list::BbsRecord& entry, std::string_view address,
               std::string_view why) {
  if (UseBoardLog(dataDir)) platform::LogEvent(PruneEvent(entry, address, why, AccountName(), platform::CallerAddress()));
}

}  // namespace dialdex::listtool
