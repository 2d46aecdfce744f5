/*
 * Decides who may change an entry; the session overload settles anonymous callers before any names
 * are compared.
 */
#include "door/permission.h"

#include "toolkit/text.h"

namespace dialdex::door {

bool MayChange(const list::BbsRecord& entry, std::string_view callerName, bool sufficientAccess) {
  if (sufficientAccess) return true;
  // Only the stored names are upper-cased: a stored "Night Owl" matches the caller "NIGHT OWL",
  // not "Night Owl".
  return toolkit::UpperCase(entry.enteredBy.Str()) == callerName || toolkit::UpperCase(entry.sysop.Str()) == callerName;
}

bool MayChange(const list::BbsRecord& entry, const host::CallerSession& caller) {
  if (caller.info.anonymous) return caller.sufficientAccess;  // a shared name owns nothing
  return MayChange(entry, caller.callerName, caller.sufficientAccess);
}

}  // namespace dialdex::door
