#pragma once
// dialdex-list import in the board's sysop log: one line per import naming
// the file, the counts and who ran it, so that a list changed outside the
// door is accounted for as well.
#include <string>
#include <string_view>

#include "listtool/list_import.h"

namespace dialdex::listtool {

std::string ImportEvent(std::string_view file, const ImportOutcome& outcome, std::string_view user,
                        std::string_view address);

// To DIALDEX_LOG; without it to DIALDEX.LOG beside the list when the board
// keeps one there. Nothing otherwise.
void LogImport(const std::string& dataDir, std::string_view file, const ImportOutcome& outcome);

}  // namespace dialdex::listtool
