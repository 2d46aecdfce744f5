#pragma once
// The list as CSV: a header line of the field names, then one line per
// record in file order, CR LF after each.
#include <string>
#include <string_view>
#include <vector>

#include "list/bbs_record.h"
#include "listtool/parsed_entries.h"

namespace dialdex::listtool {

// An "address" column after the thirteen when any of `addresses` (one per
// record) is not empty.
std::string ListToCsv(const std::vector<list::BbsRecord>& records, const std::vector<std::string>& addresses = {});

// A cell that starts with =, +, -, @, a tab or a CR after any number of
// quote marks (') is written with one quote mark more, so that no
// spreadsheet takes it as a formula; the reader takes one off such a cell.
// Every cell comes back as it was written.
std::string FormulaSafeCell(std::string_view cell);
std::string CellFromCsv(std::string_view cell);

// The header names the columns (any order, each at most once, every name a
// field's, or "address"); every line after it has as many fields. A UTF-8 byte-order mark
// at the start is passed over.
ParsedEntries EntriesFromCsv(std::string_view text);

}  // namespace dialdex::listtool
