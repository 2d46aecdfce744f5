#include "list/list_dir_lock.h"

#include "list/bbs_list.h"
#include "list/lock_file.h"
#include "platform/pc/halt.h"
#include "platform/pc/sysop_log.h"

namespace dialdex::list {

std::string ListDirLockName(const toolkit::DoorConfig& config) { return config.archivedListPath + "BBSLIST.LCK"; }

ListDirLock::ListDirLock(door::DoorContext& ctx, std::chrono::milliseconds bound) {
  using Clock = std::chrono::steady_clock;
  const std::string name = ListDirLockName(ctx.config);
  if (int e = OpenLockFile(file_, name, LockFileMode(ListFileName(ctx.dataDir))); e != 0)
    platform::RunError(e, "open", name);
  const LockWaitNotice notice = RowMessageNotice(ctx.crt, "Another caller is getting the list.  Please wait..");
  const auto start = Clock::now();
  const auto deadline = ctx.host.TimeLimitDeadline();
  bool told = false;
  for (;;) {
    int e = platform::LockRegion(file_.Fd(), true, 0, 1);
    if (e == 0) break;
    if (e != platform::dos_error::kLockViolation) {
      if (told) notice(false);
      platform::RunError(e, "lock", name);
    }
    const auto now = Clock::now();
    if (deadline && now >= *deadline) {
      if (told) notice(false);
      ctx.host.RefreshStatus();  // "Time Limit Exceeded!" and the end, as after a command
      return;                    // the host gave more time after all: the caller may try again
    }
    if (now - start >= bound) {
      if (told) notice(false);
      platform::LogEvent("gave up waiting for the lock on " + name);
      return;
    }
    if (!told && now - start >= kLockNoticeAfter) {
      notice(true);
      told = true;
    }
    // Also notices a hang-up while we wait. Typed keys stay for the bars.
    if (ctx.crt.KeyPressed()) ctx.crt.Delay(50);
  }
  if (told) notice(false);
  held_ = true;
}

ListDirLock::~ListDirLock() {
  // Closing the handle drops its lock as well: an error of either changes nothing.
  if (held_) (void)platform::LockRegion(file_.Fd(), false, 0, 1);
  if (file_.IsOpen()) (void)file_.Close();
}

}  // namespace dialdex::list
