#pragma once
// The list as one web page: no scripts, no outside files, every text escaped.
#include <string>
#include <string_view>
#include <vector>

#include "list/bbs_record.h"

namespace dialdex::listtool {

// records in the order shown (the caller sorts them); boardName in CP437.
// An Address column when any of `addresses` (one per record) is not empty.
std::string ListToHtml(const std::vector<list::BbsRecord>& records, std::string_view boardName,
                       const std::vector<std::string>& addresses = {});

// & < > " ' as character references.
std::string EscapeHtml(std::string_view utf8);

}  // namespace dialdex::listtool
