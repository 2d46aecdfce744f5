#pragma once
// One List command at a time per list directory: nodes sharing
// archivedListPath share BBSLIST.TXT and the archives, so a command holds a
// lock on archivedListPath + "BBSLIST.LCK" from the text list to the end of
// the transfer. A second caller sees "Another caller is getting the list.
// Please wait.." on row 24 and waits; the wait is bounded by the caller's
// time limit (which then ends the door as after a command) or, without a
// host, by kListWaitBound.
#include <chrono>
#include <string>

#include "door/door_context.h"
#include "platform/pc/dos_file.h"

namespace dialdex::list {

inline constexpr std::chrono::minutes kListWaitBound{10};

std::string ListDirLockName(const toolkit::DoorConfig& config);

class ListDirLock {
 public:
  explicit ListDirLock(door::DoorContext& ctx, std::chrono::milliseconds bound = kListWaitBound);
  ~ListDirLock();
  ListDirLock(const ListDirLock&) = delete;
  ListDirLock& operator=(const ListDirLock&) = delete;

  // False when the wait ran out (the command then does nothing).
  bool Held() const { return held_; }

 private:
  platform::DosFile file_;
  bool held_ = false;
};

}  // namespace dialdex::list
