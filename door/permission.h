#pragma once
// Who may edit or kill an entry.
#include <string>
#include <string_view>

#include "host/caller_session.h"
#include "list/bbs_record.h"

namespace dialdex::door {

// The name the entries of callers the host cannot name are stored under.
// It is every such caller's, so it owns nothing.
inline constexpr std::string_view kAnonymousEnterer = "GUEST";

// A name as the owner check compares it: cut to the width enteredBy stores,
// blanks at either end trimmed, ASCII letters in capitals. A caller then
// compares as the record keeps their name, whatever case the host gives it in.
std::string OwnerKey(std::string_view name);

// The entry's enterer or sysop (both compared by OwnerKey with the caller's
// name), or a caller whose access level reaches the configured one. A caller
// named as anonymous callers are stored owns nothing, so what they entered
// is changed only by access.
bool MayChange(const list::BbsRecord& entry, std::string_view callerName, bool sufficientAccess);
// An anonymous caller is nobody's enterer or sysop: only access lets them.
bool MayChange(const list::BbsRecord& entry, const host::CallerSession& caller);

// What Add and Edit store in enteredBy for this caller (cut to the field).
std::string EntererName(const host::CallerSession& caller);

}  // namespace dialdex::door
