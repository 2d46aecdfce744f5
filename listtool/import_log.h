#pragma once
// dialdex-list's changes in the board's sysop log: an import is one line
// naming the file, the counts and who ran it; import --update adds one line
// per entry it changed, each changed field old -> new (the address among
// them); prune one line per entry removed. So a list changed outside the
// door is accounted for as the door's own changes are.
#include <string>
#include <string_view>
#include <vector>

#include "list/bbs_record.h"
#include "listtool/import_update.h"
#include "listtool/list_import.h"

namespace dialdex::listtool {

// `by "ACCOUNT"`, then ` from ADDRESS` where known.
std::string ToolUserText(std::string_view user, std::string_view address);

std::string ImportEvent(std::string_view file, const ImportOutcome& outcome, std::string_view user,
                        std::string_view address);
// The counts, then each entry edited, then each other change.
std::vector<std::string> UpdateEvents(std::string_view source, std::string_view location, const UpdateOutcome& outcome,
                                      std::string_view user, std::string_view address);
// `prune removed "NAME" (PHONE) by "ACCOUNT": address "...", not answering since ...`
std::string PruneEvent(const list::BbsRecord& entry, std::string_view address, std::string_view why,
                       std::string_view user, std::string_view addressOfUser);

// To DIALDEX_LOG; without it to DIALDEX.LOG beside the list when the board
// keeps one there. Nothing otherwise.
// `source` names the entries' source, "" for none.
void LogImport(const std::string& dataDir, std::string_view file, const ImportOutcome& outcome,
               std::string_view source = {});

// An update: one line with the source, where it was read and the counts,
// then one per entry edited (each field old -> new, the address among them)
// and one per other change (each entry added, marked gone, removed or
// listed again). `source` "" for the source with no name.
void LogUpdate(const std::string& dataDir, std::string_view source, std::string_view location,
               const UpdateOutcome& outcome);
void LogPruned(const std::string& dataDir, const list::BbsRecord& entry, std::string_view address,
               std::string_view why);

}  // namespace dialdex::listtool
