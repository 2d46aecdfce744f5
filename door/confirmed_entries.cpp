#include "door/confirmed_entries.h"

#include <exception>

#include "door/list_lock.h"
#include "platform/pc/halt.h"

namespace dialdex::door {

ConfirmedEntries::ConfirmedEntries(const std::string& dataDir, const BbsList& list, int before)
    : dataDir_(dataDir), list_(list), before_(before), unwinding_(std::uncaught_exceptions()) {}

void ConfirmedEntries::TakeSlots() { confirmed_ = list_.count - before_; }

std::vector<BbsRecord> ConfirmedEntries::Entries() const {
  const auto first = list_.entries.begin() + before_;
  return std::vector<BbsRecord>(first, first + confirmed_);
}

ConfirmedEntries::~ConfirmedEntries() {
  if (confirmed_ == 0 || std::uncaught_exceptions() <= unwinding_) return;
  try {
    // The caller has gone: nobody to tell about a wait or a full list.
    const std::vector<BbsRecord> entries = Entries();
    confirmed_ = 0;
    (void)AppendEntries(dataDir_, entries);
  } catch (const platform::HaltSignal&) {
    // The write failed and said so in the sysop log; the session ends anyway.
  } catch (const std::exception&) {
    // As above: a destructor on the way out must not throw.
  }
}

}  // namespace dialdex::door
