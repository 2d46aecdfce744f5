#pragma once
// Who may edit or kill an entry.
#include <string_view>

#include "host/caller_session.h"
#include "list/bbs_record.h"

namespace dialdex::door {

// The entry's enterer or sysop (their stored names upper-cased, compared whole
// with the caller's name exactly as the host gave it), or a caller whose
// access level reaches the configured one.
bool MayChange(const list::BbsRecord& entry, std::string_view callerName, bool sufficientAccess);
// An anonymous caller is nobody's enterer or sysop: only access lets them.
bool MayChange(const list::BbsRecord& entry, const host::CallerSession& caller);

}  // namespace dialdex::door
