#include "door/list_dir_turn.h"

#include "door/lock_notices.h"

namespace dialdex::door {
namespace {

list::LockWait ListDirWait(DoorContext& ctx, std::chrono::milliseconds bound) {
  platform::Crt& crt = ctx.crt;
  return {bound, ctx.host.TimeLimitDeadline(),
          RowMessageNotice(crt, "Another caller is getting the list.  Please wait.."),
          // Also notices a hang-up while we wait. Typed keys stay for the bars.
          [&crt] {
            if (crt.KeyPressed()) crt.Delay(50);
          }};
}

}  // namespace

ListDirTurn::ListDirTurn(DoorContext& ctx, std::chrono::milliseconds bound)
    : lock_(ctx.config.archivedListPath, ctx.dataDir, ListDirWait(ctx, bound)) {
  // "Time Limit Exceeded!" and the end, as after a command; if the host gave
  // more time after all, the caller may try again.
  if (lock_.End() == list::LockWaitEnd::kPastDeadline) ctx.host.RefreshStatus();
}

}  // namespace dialdex::door
