/*
 * Turns what callers did to the list into lines for the sysop log, in two layers. The functions
 * ending in Event only compose text from their arguments, while each Log function looks up the
 * caller's address, has the matching Event function build the line and hands it to
 * platform::LogEvent. The event texts share EntryText and CallerText, so entry names, phones and
 * user names pass through platform::VisibleText on their way into a line.
 */
#include "door/audit_log.h"

#include <filesystem>
#include <system_error>

#include "list/record_fields.h"
#include "platform/pc/caller_address.h"
#include "platform/pc/log_text.h"
#include "platform/pc/sysop_log.h"

namespace dialdex::door {
namespace {

// The quotes mark where the text begins and ends, so an empty value still shows, as a bare pair of
// quotes.
std::string Quoted(std::string_view text) { return "\"" + platform::VisibleText(text) + "\""; }

}  // namespace

std::string CallerText(const host::CallerSession& caller, std::string_view address) {
  std::string text = "by " + Quoted(caller.UserName());
  if (caller.info.anonymous) text += " (anonymous)";
  if (!address.empty()) text += " from " + platform::VisibleText(address);
  return text;
}

std::string EntryText(const list::BbsRecord& entry) { return Quoted(entry.name.Str()) + " (" + platform::VisibleText(entry.phone.Str()) + ")"; }

std::string EntryChanges(const list::BbsRecord& before, const list::BbsRecord& after) {
  std::string changes;
  for (const list::RecordField& field : list::RecordFields()) {
    // The stored texts are compared before Quoted makes them visible, so the test does not depend
    // on how a value will look in the log.
    const std::string old = field.get(before), now = field.get(after);
    if (old == now) continue;
    // The separator goes in front of each change but the first, so fields skipped as equal leave
    // no stray commas.
    if (!changes.empty()) changes += ", ";
    changes += std::string(field.key) + " " + Quoted(old) + " -> " + Quoted(now);
  }
  return changes;
}

std::string AddedEvent(const host::CallerSession& caller, const list::BbsRecord& entry, std::string_view address) {
  return "add " + EntryText(entry) + " " + CallerText(caller, address);
}

std::string EditedEvent(const host::CallerSession& caller, const list::BbsRecord& before, const list::BbsRecord& after,
                        std::string_view address) {
  const std::string changes = EntryChanges(before, after);
  // The entry is named as it was before the edit, so a renamed board is logged under its old name.
  return "edit " + EntryText(before) + " " + CallerText(caller, address) + ": " +
         (changes.empty() ? std::string("nothing changed") : changes);
}

std::string KilledEvent(const host::CallerSession& caller, const list::BbsRecord& entry, std::string_view address) {
  return "kill " + EntryText(entry) + " " + CallerText(caller, address);
}

std::string RefusedEvent(const host::CallerSession& caller, std::string_view change, const list::BbsRecord& entry,
                         std::string_view why, std::string_view address) {
  // Both change and why go in exactly as given, without VisibleText, so pass the program's own
  // wording here and not text a caller typed.
  return "refused " + std::string(change) + " of " + EntryText(entry) + " " + CallerText(caller, address) + ": " +
         std::string(why);
}

std::string DownloadEvent(const host::CallerSession& caller, std::string_view protocol, std::string_view archive,
                          long long size, std::optional<int> driverStatus, std::string_view address) {
  std::string event = "download " + Quoted(archive) + " (" + std::to_string(size) + " bytes) with " +
                      std::string(protocol) + " " + CallerText(caller, address) + ": ";
  // This tests whether a status is present, not its value: a status of 0 still gives "driver exit
  // code 0", and only an empty optional gives "no driver found".
  event += driverStatus ? "driver exit code " + std::to_string(*driverStatus) : std::string("no driver found");
  return event;
}

void LogDownload(const host::CallerSession& caller, std::string_view protocol, std::string_view archive,
                 std::optional<int> driverStatus) {
  std::error_code ec;
  // With ec passed in, a missing or unreadable archive sets the error instead of throwing. The
  // size is then logged as -1, and the download still gets its line.
  const auto size = std::filesystem::file_size(std::string(archive), ec);
  platform::LogEvent(DownloadEvent(caller, protocol, archive, ec ? -1 : static_cast<long long>(size), driverStatus,
                                   platform::CallerAddress()));
}

void LogAdded(const host::CallerSession& caller, const list::BbsRecord& entry) {
  platform::LogEvent(AddedEvent(caller, entry, platform::CallerAddress()));
}

void LogEdited(const host::CallerSession& caller, const list::BbsRecord& before, const list::BbsRecord& after) {
  platform::LogEvent(EditedEvent(caller, before, after, platform::CallerAddress()));
}

void LogKilled(const host::CallerSession& caller, const list::BbsRecord& entry) {
  platform::LogEvent(KilledEvent(caller, entry, platform::CallerAddress()));
}

void LogRefused(const host::CallerSession& caller, std::string_view change, const list::BbsRecord& entry,
                std::string_view why) {
  platform::LogEvent(RefusedEvent(caller, change, entry, why, platform::CallerAddress()));
}

}  // namespace dialdex::door
