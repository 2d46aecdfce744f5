#pragma once
// The entries a caller has confirmed in one Add. A session can end at any
// prompt of the Add (hang-up, SIGHUP/SIGTERM, the time or idle limit), which
// unwinds through here as a HaltSignal: the confirmed entries are then
// appended just as answering No would have appended them, whole or not at all.
#include <string>
#include <vector>

#include "door/bbs_list.h"
#include "door/bbs_record.h"

namespace dialdex::door {

class ConfirmedEntries {
 public:
  // The entries after `before` in `list` are the Add's own.
  ConfirmedEntries(const std::string& dataDir, const BbsList& list, int before);
  ~ConfirmedEntries();
  ConfirmedEntries(const ConfirmedEntries&) = delete;
  ConfirmedEntries& operator=(const ConfirmedEntries&) = delete;

  // Every slot of the list after `before` now holds a confirmed entry.
  void TakeSlots();
  std::vector<BbsRecord> Entries() const;
  // The ordinary write has put them in the file: nothing is left for the way out.
  void Written() { confirmed_ = 0; }

 private:
  const std::string& dataDir_;
  const BbsList& list_;
  int before_;
  int confirmed_ = 0;
  int unwinding_;  // exceptions in flight when the Add began
};

}  // namespace dialdex::door
