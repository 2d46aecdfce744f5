/*
 * Turns what a caller did to the list, or tried to, into one line of text for the sysop log. The
 * functions that build the text work only from their arguments, the caller's address included, so
 * the same input gives the same line. Their Log counterparts look up that address at the moment of
 * logging and hand the finished line to platform::LogEvent. CallerText supplies the part naming
 * the caller in every kind of line.
 */
#include "door/audit_log.h"

#include <filesystem>
#include <system_error>

#include "platform/pc/caller_address.h"
#include "platform/pc/log_text.h"
#include "platform/pc/sysop_log.h"

namespace dialdex::door {
namespace {

std::string Quoted(std::string_view text) { return "\"" + platform::VisibleText(text) + "\""; }

}  // namespace

// An empty address drops the whole " from " part. The address goes in unquoted, but through
// VisibleText like the name.
std::string CallerText(const host::CallerSession& caller, std::string_view address) {
  std::string text = "by " + Quoted(caller.UserName());
  if (caller.info.anonymous) text += " (anonymous)";
  if (!address.empty()) text += " from " + platform::VisibleText(address);
  return text;
}

std::string AddedEvent(const host::CallerSession& caller, const list::BbsRecord& entry, std::string_view boardAddress,
                       std::string_view address) {
  std::string event = "add " + EntryText(entry) + " " + CallerText(caller, address);
  if (!boardAddress.empty()) event += ": address " + Quoted(boardAddress);
  return event;
}

std::string EditedEvent(const host::CallerSession& caller, const list::BbsRecord& before, const list::BbsRecord& after,
                        std::string_view boardAddressBefore, std::string_view boardAddressAfter,
                        std::string_view address) {
  // The entry is named from its old record, so a rename is logged under the name it had. An empty
  // change list becomes "nothing changed", so the line does not stop at the colon.
  const std::string changes = EntryChanges(before, after, boardAddressBefore, boardAddressAfter);
  return "edit " + EntryText(before) + " " + CallerText(caller, address) + ": " +
         (changes.empty() ? std::string("nothing changed") : changes);
}

std::string KilledEvent(const host::CallerSession& caller, const list::BbsRecord& entry, std::string_view address) {
  return "kill " + EntryText(entry) + " " + CallerText(caller, address);
}

std::string RefusedEvent(const host::CallerSession& caller, std::string_view change, const list::BbsRecord& entry,
                         std::string_view why, std::string_view address) {
  // change and why go in as they stand, without VisibleText, so pass fixed words such as "add" and
  // "already on file".
  return "refused " + std::string(change) + " of " + EntryText(entry) + " " + CallerText(caller, address) + ": " +
         std::string(why);
}

std::string DownloadEvent(const host::CallerSession& caller, std::string_view protocol, std::string_view archive,
                          long long size, std::optional<int> driverStatus, std::string_view address) {
  // Only a status of exactly 0 counts as success. The empty optional is tested first, here and in
  // the choice of reason below, because it must not be dereferenced.
  if (!driverStatus || *driverStatus != 0) {
    // Either slash ends the directory part: in C:\DOOR\BBSLIST.ZIP the last one is at 7, so the
    // name is taken from 8.
    const std::size_t cut = archive.find_last_of("\\/");
    const std::string why =
        !driverStatus       ? "no transfer program (DSZ.COM, DSZ.EXE or GSZ.EXE) where DIALDEX.CFG line 2 says"
        : *driverStatus < 0 ? "the transfer program could not be run"
                            : "the transfer program ended with status " + std::to_string(*driverStatus) +
                                  " (its log may say why)";
    return "download of " + platform::VisibleText(cut == std::string_view::npos ? archive : archive.substr(cut + 1)) +
           " by " + std::string(protocol) + " failed: " + why + "; asked " + CallerText(caller, address);
  }
  std::string event = "download " + Quoted(archive) + " (" + std::to_string(size) + " bytes) with " +
                      std::string(protocol) + " " + CallerText(caller, address) + ": ";
  return event + "driver exit code 0";
}

void LogDownload(const host::CallerSession& caller, std::string_view protocol, std::string_view archive,
                 std::optional<int> driverStatus) {
  // With the error_code form a missing archive does not throw; its size is passed on as -1 and the
  // event is still logged.
  std::error_code ec;
  const auto size = std::filesystem::file_size(std::string(archive), ec);
  platform::LogEvent(DownloadEvent(caller, protocol, archive, ec ? -1 : static_cast<long long>(size), driverStatus,
                                   platform::CallerAddress()));
}

// ConfirmedEntries::Written calls this for each entry the write reported as appended, so one that
// did not fit gets no "add" line.
void LogAdded(const host::CallerSession& caller, const list::BbsRecord& entry, std::string_view boardAddress) {
  platform::LogEvent(AddedEvent(caller, entry, boardAddress, platform::CallerAddress()));
}

void LogEdited(const host::CallerSession& caller, const list::BbsRecord& before, const list::BbsRecord& after,
               std::string_view boardAddressBefore, std::string_view boardAddressAfter) {
  platform::LogEvent(
      EditedEvent(caller, before, after, boardAddressBefore, boardAddressAfter, platform::CallerAddress()));
}

void LogKilled(const host::CallerSession& caller, const list::BbsRecord& entry) {
  platform::LogEvent(KilledEvent(caller, entry, platform::CallerAddress()));
}

void LogRefused(const host::CallerSession& caller, std::string_view change, const list::BbsRecord& entry,
                std::string_view why) {
  platform::LogEvent(RefusedEvent(caller, change, entry, why, platform::CallerAddress()));
}

}  // namespace dialdex::door
