/*
 * Decides whether a caller may change an entry, and under which name a new one is stored. Access
 * settles it first; otherwise the caller's OwnerKey must equal that of the entry's enterer or
 * sysop.
 */
#include "door/permission.h"

#include "toolkit/text.h"

namespace dialdex::door {

std::string OwnerKey(std::string_view name) {
  constexpr std::size_t kWidth = decltype(list::BbsRecord::enteredBy)::kCapacity;
  // Cut before trimming, so leading blanks use up part of the width, as they do in the stored
  // field.
  return toolkit::UpperCase(toolkit::TrimBlanks(name.substr(0, kWidth)));
}

bool MayChange(const list::BbsRecord& entry, std::string_view callerName, bool sufficientAccess) {
  if (sufficientAccess) return true;
  const std::string caller = OwnerKey(callerName);
  if (caller == kAnonymousEnterer) return false;  // a shared name owns nothing
  return OwnerKey(entry.enteredBy.View()) == caller || OwnerKey(entry.sysop.View()) == caller;
}

bool MayChange(const list::BbsRecord& entry, const host::CallerSession& caller) {
  if (caller.info.anonymous) return caller.sufficientAccess;  // a shared name owns nothing
  return MayChange(entry, caller.callerName, caller.sufficientAccess);
}

std::string EntererName(const host::CallerSession& caller) {
  if (caller.info.anonymous) return std::string(kAnonymousEnterer);
  return caller.UserName().substr(0, decltype(list::BbsRecord::enteredBy)::kCapacity);
}

}  // namespace dialdex::door
