#pragma once
// The sysop log's account of what callers did to the list: one line for
// every entry added, edited (each changed field, old -> new) or killed, and
// for every change refused, each naming the caller and where they call from.
// Caller text is made visible (platform/pc/log_text.h), so a board name with
// ESC or a line end stays one line without a terminal sequence.
#include <optional>
#include <string>
#include <string_view>

#include "list/bbs_record.h"
#include "host/caller_session.h"

namespace dialdex::door {

// Why a change was refused, in the log's words.
inline constexpr std::string_view kNotPermitted = "not the enterer or sysop, and no sufficient access";
inline constexpr std::string_view kChangedMeanwhile = "another node changed or killed it meanwhile";

// `by "NAME"`, `by "NAME" (anonymous)`, then ` from ADDRESS` where known.
std::string CallerText(const host::CallerSession& caller, std::string_view address);
// `"NAME" (PHONE)`.
std::string EntryText(const list::BbsRecord& entry);
// `phone "(555)111-1111" -> "(555)222-2222", hours "" -> "24 HOURS"`; empty
// when nothing changed.
std::string EntryChanges(const list::BbsRecord& before, const list::BbsRecord& after);

// The events as they are logged (tests read them back); the address is the
// caller's (platform::CallerAddress) unless given.
std::string AddedEvent(const host::CallerSession& caller, const list::BbsRecord& entry, std::string_view address);
std::string EditedEvent(const host::CallerSession& caller, const list::BbsRecord& before, const list::BbsRecord& after,
                        std::string_view address);
std::string KilledEvent(const host::CallerSession& caller, const list::BbsRecord& entry, std::string_view address);
std::string RefusedEvent(const host::CallerSession& caller, std::string_view change, const list::BbsRecord& entry,
                         std::string_view why, std::string_view address);

// A download of the packed list: the protocol, the archive and its size in
// bytes, and the driver's exit code (-1: it could not be run; no driver: none
// was found where the configuration says).
std::string DownloadEvent(const host::CallerSession& caller, std::string_view protocol, std::string_view archive,
                          long long size, std::optional<int> driverStatus, std::string_view address);
void LogDownload(const host::CallerSession& caller, std::string_view protocol, std::string_view archive,
                 std::optional<int> driverStatus);

void LogAdded(const host::CallerSession& caller, const list::BbsRecord& entry);
void LogEdited(const host::CallerSession& caller, const list::BbsRecord& before, const list::BbsRecord& after);
void LogKilled(const host::CallerSession& caller, const list::BbsRecord& entry);
// change: "add", "edit" or "kill".
void LogRefused(const host::CallerSession& caller, std::string_view change, const list::BbsRecord& entry,
                std::string_view why);

}  // namespace dialdex::door
