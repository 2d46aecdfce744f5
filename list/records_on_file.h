#pragma once
// The list file's records as it holds them now, in file order.
#include <string>
#include <vector>

#include "list/bbs_record.h"

namespace dialdex::list {

// No list file: no records. Other file errors end the program.
std::vector<BbsRecord> RecordsOnFile(const std::string& dataDir);

}  // namespace dialdex::list
