#pragma once
#include <string>

#include "door/page_state.h"
#include "list/bbs_list.h"
#include "list/lock_file.h"

namespace dialdex::door {

// Deletes entry k (1..count, count at least 2) of the list as last displayed
// from the file, which is written with the rest in the displayed order (or
// sorted, when other nodes changed it meanwhile); the list holds the new
// content afterwards. Steps back a page when the last page has just emptied.
// False, with nothing changed, when another node has changed or removed the
// entry since, or the file holds nothing else.
[[nodiscard]] bool KillEntry(list::BbsList& list, PageState& page, const std::string& dataDir, int k,
                             const list::LockWaitNotice& notice = {});

}  // namespace dialdex::door
