#pragma once
// The List command's turn at the list directory (list::ListDirLock). A second
// caller sees "Another caller is getting the list.  Please wait.." on row 24
// and waits; the wait is bounded by the caller's time limit (which then ends
// the door as after a command) or, without a host, by kListWaitBound.
#include <chrono>

#include "door/door_context.h"
#include "list/list_dir_lock.h"

namespace dialdex::door {

inline constexpr std::chrono::minutes kListWaitBound{10};

class ListDirTurn {
 public:
  explicit ListDirTurn(DoorContext& ctx, std::chrono::milliseconds bound = kListWaitBound);

  // False when the wait ran out (the command then does nothing).
  bool Held() const { return lock_.Held(); }

 private:
  list::ListDirLock lock_;
};

}  // namespace dialdex::door
