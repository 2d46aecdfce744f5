#pragma once
// The entries a caller has confirmed in one Add. A session can end at any
// prompt of the Add (hang-up, SIGHUP/SIGTERM, the time or idle limit), which
// unwinds through here as a HaltSignal: the confirmed entries are then
// appended just as answering No would have appended them, whole or not at all.
#include <string>
#include <vector>

#include "list/bbs_list.h"
#include "list/bbs_record.h"
#include "host/caller_session.h"

namespace dialdex::door {

class ConfirmedEntries {
 public:
  // The entries after `before` in `list` are the Add's own, by `caller`;
  // `addresses`, when given, holds the internet address typed for each.
  ConfirmedEntries(const std::string& dataDir, const list::BbsList& list, int before, const host::CallerSession& caller,
                   const std::vector<std::string>* addresses = nullptr);
  ~ConfirmedEntries();
  ConfirmedEntries(const ConfirmedEntries&) = delete;
  ConfirmedEntries& operator=(const ConfirmedEntries&) = delete;

  // Every slot of the list after `before` now holds a confirmed entry.
  void TakeSlots();
  std::vector<list::BbsRecord> Entries() const;
  // The ordinary write has put the first `appended` in the file (the rest did
  // not fit): they go to the sysop log, and nothing is left for the way out.
  void Written(int appended);

 private:
  const std::string& dataDir_;
  const list::BbsList& list_;
  int before_;
  const host::CallerSession& caller_;
  const std::vector<std::string>* addresses_;
  int confirmed_ = 0;
  int unwinding_;  // exceptions in flight when the Add began
};

}  // namespace dialdex::door
