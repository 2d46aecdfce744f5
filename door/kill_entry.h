#pragma once
#include <string>

#include "door/bbs_list.h"

namespace dialdex::door {

// Deletes entry k (1..count, count at least 2) of the list as last displayed.
// The file is written in the displayed order first, so that its k-th record is
// the one the caller chose, then rewritten without it; the list holds the new
// content afterwards. Steps back a page when the last page has just emptied.
void KillEntry(BbsList& list, const std::string& dataDir, int k);

}  // namespace dialdex::door
