#pragma once
// dialdex-list import in the board's sysop log: one line per import naming
// the file, the counts and who ran it, so that a list changed outside the
// door is accounted for as well.
#include <string>
#include <string_view>

#include "listtool/import_update.h"
#include "listtool/list_import.h"

namespace dialdex::listtool {

std::string ImportEvent(std::string_view file, const ImportOutcome& outcome, std::string_view user,
                        std::string_view address);

// To DIALDEX_LOG; without it to DIALDEX.LOG beside the list when the board
// keeps one there. Nothing otherwise.
// `source` names the entries' source, "" for none.
void LogImport(const std::string& dataDir, std::string_view file, const ImportOutcome& outcome,
               std::string_view source = {});

// An update: one line with the source, where it was read and the counts,
// then one per change (each field changed, each entry added, marked gone or
// removed). `source` "" for the source with no name.
void LogUpdate(const std::string& dataDir, std::string_view source, std::string_view location,
               const UpdateOutcome& outcome);

}  // namespace dialdex::listtool
