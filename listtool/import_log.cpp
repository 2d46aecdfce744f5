/*
 * Writes the tool's changes to the board's log in two layers. ImportEvent, UpdateEvents and
 * PruneEvent only build text from what they are given; LogImport, LogUpdate and LogPruned first
 * find a log, then add the account and the caller's address and write. Without a log they return
 * having done nothing.
 */
#include "listtool/import_log.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include "list/entry_changes.h"
#include "platform/pc/caller_address.h"
#include "platform/pc/log_text.h"
#include "platform/pc/pc_settings.h"
#include "platform/pc/sysop_log.h"

namespace dialdex::listtool {
namespace {

// An account with no entry in the user database is named by its number, so the log line still says
// who ran the tool. The name is copied out, as getpwuid's record may be overwritten by a later
// call.
std::string AccountName() {
  if (const passwd* pw = getpwuid(getuid()); pw != nullptr && pw->pw_name != nullptr) return pw->pw_name;
  return "uid " + std::to_string(getuid());
}

std::string Quoted(std::string_view text) { return "\"" + platform::VisibleText(text) + "\""; }

// The board's log: DIALDEX_LOG, else DIALDEX.LOG beside the list when the
// board keeps one there. False when there is none.
bool UseBoardLog(const std::string& dataDir) {
  // A log already set wins over the one beside the list.
  if (!platform::SysopLogFile().empty()) return true;
  // Joined without a separator, so dataDir has to end in one or be empty.
  const std::string beside = dataDir + "DIALDEX.LOG";
  std::error_code ec;
  // The file must exist already: the tool does not start a log for a board that keeps none. With
  // the error code a path that cannot be looked at counts as no log and throws nothing.
  if (!std::filesystem::is_regular_file(beside, ec)) return false;
  platform::SetSysopLog(beside, platform::InstalledPcSettings().node);
  return true;
}

}  // namespace

std::string ToolUserText(std::string_view user, std::string_view address) {
  std::string text = "by " + Quoted(user);
  if (!address.empty()) text += " from " + platform::VisibleText(address);
  return text;
}

// Ten rows with eight added, one refused and one cut read: import "a.csv": 10 read, 8 added, 1
// refused, 1 cut, by "ann".
std::string ImportEvent(std::string_view file, const ImportOutcome& outcome, std::string_view user,
                        std::string_view address) {
  return "import " + Quoted(file) + ": " + std::to_string(outcome.read) + " read, " +
         std::to_string(outcome.added) + " added, " + std::to_string(outcome.refused) + " refused, " +
         std::to_string(outcome.cut) + " cut, " + ToolUserText(user, address);
}

std::vector<std::string> UpdateEvents(std::string_view source, std::string_view location, const UpdateOutcome& o,
                                      std::string_view user, std::string_view address) {
  const std::string name = platform::VisibleText(source);
  // Each event starts with this head, so a line makes sense by itself among others in the log. A
  // source without a name leaves out the word "source" too.
  const std::string head = "import --update " + (source.empty() ? std::string() : "source " + name + " ") +
                           Quoted(location) + ": ";
  const std::string by = ToolUserText(user, address);
  std::vector<std::string> events;
  events.push_back(head + std::to_string(o.read) + " read, " + std::to_string(o.added) + " added, " +
                   std::to_string(o.updated) + " updated, " + std::to_string(o.unchanged) + " unchanged, " +
                   std::to_string(o.ownKept) + " this board's own (not changed), " + std::to_string(o.markedGone) +
                   " marked gone, " + std::to_string(o.removed) + " removed, " + std::to_string(o.refused) +
                   " refused, " + std::to_string(o.clashes) + " clashes, " + std::to_string(o.leftOut) +
                   " left out, " + std::to_string(o.cut) + " cut, " + by);
  // An edit carries the account in its own line and names the entry as it was before, since the
  // name itself may be what changed.
  for (const EntryChange& c : o.edits) {
    events.push_back(head + "edit " + list::EntryText(c.before) + " " + by + ": " +
                     list::EntryChanges(c.before, c.after, c.addressBefore, c.addressAfter));
  }
  // o.logged holds indexes into o.lines, picking the report lines that belong in the log; each
  // must be within o.lines.
  for (const std::size_t line : o.logged) events.push_back(head + platform::VisibleText(o.lines[line]));
  return events;
}

// Two addresses come in: the removed entry's, left out when empty, and that of the user who ran
// the prune.
std::string PruneEvent(const list::BbsRecord& entry, std::string_view address, std::string_view why,
                       std::string_view user, std::string_view addressOfUser) {
  std::string event = "prune removed " + list::EntryText(entry) + " " + ToolUserText(user, addressOfUser) + ": ";
  if (!address.empty()) event += "address " + Quoted(address) + ", ";
  return event + platform::VisibleText(why);
}

void LogImport(const std::string& dataDir, std::string_view file, const ImportOutcome& outcome,
               std::string_view source) {
  if (!UseBoardLog(dataDir)) return;
  std::string event = ImportEvent(file, outcome, AccountName(), platform::CallerAddress());
  // The source and the count left out follow the user's part, and only when there is something to
  // say; a plain import ends with the user.
  if (!source.empty()) event += ", source " + platform::VisibleText(source);
  if (outcome.leftOut > 0) event += ", " + std::to_string(outcome.leftOut) + " left out";
  platform::LogEvent(event);
}

void LogUpdate(const std::string& dataDir, std::string_view source, std::string_view location,
               const UpdateOutcome& outcome) {
  if (!UseBoardLog(dataDir)) return;
  // With two edits and three logged lines this writes six events, the counts first.
  for (const std::string& event : UpdateEvents(source, location, outcome, AccountName(), platform::CallerAddress()))
    platform::LogEvent(event);
}

void LogPruned(const std::string& dataDir, const list::BbsRecord& entry, std::string_view address,
               std::string_view why) {
  if (UseBoardLog(dataDir)) platform::LogEvent(PruneEvent(entry, address, why, AccountName(), platform::CallerAddress()));
}

}  // namespace dialdex::listtool
