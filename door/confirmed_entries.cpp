#include "door/confirmed_entries.h"

#include <exception>

#include "door/address_question.h"
#include "door/audit_log.h"
#include "list/list_lock.h"
#include "platform/pc/halt.h"

namespace dialdex::door {

ConfirmedEntries::ConfirmedEntries(const std::string& dataDir, const list::BbsList& list, int before,
                                   const host::CallerSession& caller, const std::vector<std::string>* addresses)
    : dataDir_(dataDir),
      list_(list),
      before_(before),
      caller_(caller),
      addresses_(addresses),
      unwinding_(std::uncaught_exceptions()) {}

void ConfirmedEntries::Written(int appended) {
  const std::vector<list::BbsRecord> entries = Entries();
  confirmed_ = 0;
  for (int k = 0; k < appended && k < static_cast<int>(entries.size()); ++k) {
    const auto at = static_cast<std::size_t>(k);
    LogAdded(caller_, entries[at], addresses_ != nullptr && at < addresses_->size() ? (*addresses_)[at] : "");
  }
}

void ConfirmedEntries::TakeSlots() { confirmed_ = list_.Count() - before_; }

std::vector<list::BbsRecord> ConfirmedEntries::Entries() const {
  const auto first = list_.entries.begin() + before_;
  return std::vector<list::BbsRecord>(first, first + confirmed_);
}

ConfirmedEntries::~ConfirmedEntries() {
  if (confirmed_ == 0 || std::uncaught_exceptions() <= unwinding_) return;
  try {
    // The caller has gone: nobody to tell about a wait or a full list.
    const std::vector<list::BbsRecord> entries = Entries();
    const int appended = list::AppendEntries(dataDir_, entries);
    Written(appended);
    if (addresses_ != nullptr) GiveAddresses(dataDir_, entries, appended, *addresses_);
  } catch (const platform::HaltSignal&) {
    // The write failed and said so in the sysop log; the session ends anyway.
  } catch (const std::exception&) {
    // As above: a destructor on the way out must not throw.
  }
}

}  // namespace dialdex::door
