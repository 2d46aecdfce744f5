#pragma once
// The list as JSON: an array of objects, one per record in file order, each
// with the thirteen field names as keys and the texts as UTF-8 strings.
#include <string>
#include <string_view>
#include <vector>

#include "list/bbs_record.h"
#include "listtool/parsed_entries.h"

namespace dialdex::listtool {

// addresses[i], when given and not empty, goes in as record i's "address".
std::string ListToJson(const std::vector<list::BbsRecord>& records, const std::vector<std::string>& addresses = {});

// Strict: the top is an array, each element an object whose keys are field
// names (or "address") and whose values are strings; a key may be left out
// (empty text).
ParsedEntries EntriesFromJson(std::string_view text);

}  // namespace dialdex::listtool
