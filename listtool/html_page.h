#pragma once
// The list as one web page a board can publish: a card per board (its name,
// internet address as a link, phone, software, location, sysop, comments and
// what the probes found of it, the rest folded), from a phone's width to a
// desktop's; no scripts, no outside files, every text escaped.
#include <ctime>
#include <string>
#include <string_view>
#include <vector>

#include "list/bbs_record.h"
#include "list/board_status.h"

namespace dialdex::listtool {

struct HtmlPageInput {
  std::vector<std::string> addresses;       // one per record, empty for none
  std::vector<list::BoardStatus> statuses;  // one per record, or none
  std::time_t madeAt = 0;                   // the date the page says it was made; 0: none
};

// records in the order shown (the caller sorts them); boardName in CP437.
std::string ListToHtml(const std::vector<list::BbsRecord>& records, std::string_view boardName,
                       const HtmlPageInput& input = {});

// & < > " ' as character references.
std::string EscapeHtml(std::string_view utf8);

}  // namespace dialdex::listtool
