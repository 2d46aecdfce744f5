#pragma once
// The sysop log's account of what callers did to the list: one line for
// every entry added (with its internet address), edited (each changed field,
// old -> new, the address among them) or killed, and for every change
// refused, each naming the caller and where they call from. Caller text is
// made visible (platform/pc/log_text.h), so a board name with ESC or a line
// end stays one line without a terminal sequence.
#include <optional>
#include <string>
#include <string_view>

#include "list/bbs_record.h"
#include "list/entry_changes.h"
#include "host/caller_session.h"

namespace dialdex::door {

// Why a change was refused, in the log's words.
inline constexpr std::string_view kNotPermitted = "not the enterer or sysop, and no sufficient access";
inline constexpr std::string_view kChangedMeanwhile = "another node changed or killed it meanwhile";

// `by "NAME"`, `by "NAME" (anonymous)`, then ` from ADDRESS` where known.
std::string CallerText(const host::CallerSession& caller, std::string_view address);
using list::EntryChanges;
using list::EntryText;

// The events as they are logged (tests read them back); `address` is the
// caller's (platform::CallerAddress) unless given. A board's own internet
// address (DIALDEX.ADR) is its `board...` text, "" for none.
std::string AddedEvent(const host::CallerSession& caller, const list::BbsRecord& entry, std::string_view boardAddress,
                       std::string_view address);
std::string EditedEvent(const host::CallerSession& caller, const list::BbsRecord& before, const list::BbsRecord& after,
                        std::string_view boardAddressBefore, std::string_view boardAddressAfter,
                        std::string_view address);
std::string KilledEvent(const host::CallerSession& caller, const list::BbsRecord& entry, std::string_view address);
std::string RefusedEvent(const host::CallerSession& caller, std::string_view change, const list::BbsRecord& entry,
                         std::string_view why, std::string_view address);

// A download of the packed list: the protocol, the archive and its size in
// bytes, and the driver's exit code (-1: it could not be run; no driver: none
// was found where the configuration says). One that failed is said in words,
// with the archive's own name:
//   download of BBSLIST.ZIP by Zmodem failed: the transfer program ended with
//   status 128 (its log may say why); asked by "NAME" from ADDRESS
std::string DownloadEvent(const host::CallerSession& caller, std::string_view protocol, std::string_view archive,
                          long long size, std::optional<int> driverStatus, std::string_view address);
void LogDownload(const host::CallerSession& caller, std::string_view protocol, std::string_view archive,
                 std::optional<int> driverStatus);

void LogAdded(const host::CallerSession& caller, const list::BbsRecord& entry, std::string_view boardAddress);
void LogEdited(const host::CallerSession& caller, const list::BbsRecord& before, const list::BbsRecord& after,
               std::string_view boardAddressBefore, std::string_view boardAddressAfter);
void LogKilled(const host::CallerSession& caller, const list::BbsRecord& entry);
// change: "add", "edit" or "kill".
void LogRefused(const host::CallerSession& caller, std::string_view change, const list::BbsRecord& entry,
                std::string_view why);

}  // namespace dialdex::door
