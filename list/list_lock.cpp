/*
 * Applies one change to the shared list under its lock: load the file as it is now, change that
 * copy, save the list, then save the side files against the saved records. Kill and replace look
 * their record up by its whole content, since its number may have shifted after the caller saw it.
 * The lock is a local object, so it is held until the function returns.
 */
#include "list/list_lock.h"

#include <algorithm>

#include "list/board_lines.h"
#include "list/duplicate_check.h"
#include "platform/pc/halt.h"
#include "platform/pc/sysop_log.h"

namespace dialdex::list {

namespace {

// The shown list, when the file still holds exactly its entries (in any
// order); else the current records in the order a redraw would show them.
BbsList InShownOrder(BbsList current, const BbsList& shown) {
  // Whole records compare, every field of them: an entry another node changed
  // in any field is no longer the one shown.
  if (current.Count() == shown.Count() &&
      std::is_permutation(current.entries.begin(), current.entries.end(), shown.entries.begin()))
    return shown;
  Sort(current, 1, static_cast<std::uint16_t>(current.Count()));
  return current;
}

// Equal records can occur more than once; `preferred` picks the one the caller pointed at when it
// still matches, otherwise the first equal one is taken. 0 means none.
int FindRecord(const BbsList& list, const BbsRecord& wanted, int preferred = 0) {
  if (preferred >= 1 && preferred <= list.Count() && list.Entry(preferred) == wanted) return preferred;
  for (int n = 1; n <= list.Count(); ++n)
    if (list.Entry(n) == wanted) return n;
  return 0;
}

void Give(BbsList&& list, BbsList* written) {
  if (written == nullptr) return;
  written->entries = std::move(list.entries);
}

}  // namespace

std::string ListLockFileName(const std::string& dataDir) { return dataDir + "DIALDEX.LCK"; }

ListFileLock::ListFileLock(const std::string& dataDir, std::chrono::milliseconds patience,
                           const LockWaitNotice& notice)
    : hold_(ListLockFileName(dataDir), ListFileName(dataDir), LockWait{patience, {}, notice, {}}) {
  if (hold_.Held()) return;
  const std::string name = ListLockFileName(dataDir);
  const auto ms = patience.count();
  // The wait is logged before RunError, which ends the program. 30000 ms reads as "30 s", 1500 ms
  // as "1500 ms".
  platform::LogEvent("lock wait ran out: " + name + " still locked after " +
                     (ms % 1000 == 0 ? std::to_string(ms / 1000) + " s" : std::to_string(ms) + " ms"));
  platform::RunError(platform::dos_error::kLockViolation, "lock", name);
}

int AppendEntries(const std::string& dataDir, const std::vector<BbsRecord>& entries, BbsList* written,
                  const LockWaitNotice& notice) {
  ListFileLock lock(dataDir, kListLockPatience, notice);
  BbsList current;
  Load(current, dataDir);
  int room = kMaxEntries - current.Count();
  // A file already over the limit gives a negative room, taken as 0. With room for 2 and 5 entries
  // given, the first 2 are taken.
  int take = std::min(room < 0 ? 0 : room, static_cast<int>(entries.size()));
  if (take > 0) {
    BoardLines lines(dataDir);
    // Must run before the insert below, while current still holds only the old records; afterwards
    // each new name would be found on the list and keep lines left by an earlier board.
    for (auto e = entries.begin(); e != entries.begin() + take; ++e)
      if (std::none_of(current.entries.begin(), current.entries.end(),
                       [&](const BbsRecord& r) { return r.name == e->name; }))
        lines.NewBoard(e->name.View());
    current.entries.insert(current.entries.end(), entries.begin(), entries.begin() + take);
    SaveAll(current, dataDir);
    lines.Save(current.entries);
  }
  Give(std::move(current), written);
  return take;
}

bool KillMatching(const std::string& dataDir, const BbsList& shown, int k, BbsList* written,
                  const LockWaitNotice& notice) {
  if (k < 1 || k > shown.Count()) return false;
  const BbsRecord chosen = shown.Entry(k);
  ListFileLock lock(dataDir, kListLockPatience, notice);
  BbsList current;
  Load(current, dataDir);
  BbsList ordered = InShownOrder(std::move(current), shown);
  int at = FindRecord(ordered, chosen, k);
  // The last record is refused here, under the lock, because another node may have killed the
  // others since the list was shown.
  if (at == 0 || ordered.Count() <= 1) return false;
  ordered.entries.erase(ordered.entries.begin() + (at - 1));
  SaveAll(ordered, dataDir);
  // No call names the killed board: Save drops lines whose name is no longer in the records. If
  // another record has the same name, the lines stay.
  BoardLines(dataDir).Save(ordered.entries);
  Give(std::move(ordered), written);
  return true;
}

bool ReplaceMatching(const std::string& dataDir, const BbsRecord& before, const BbsRecord& after,
                     const BbsList& shown, BbsList* written, const LockWaitNotice& notice) {
  ListFileLock lock(dataDir, kListLockPatience, notice);
  BbsList current;
  Load(current, dataDir);
  BbsList ordered = InShownOrder(std::move(current), shown);
  int at = FindRecord(ordered, before);
  // The duplicate check runs on the records just loaded, so it also catches a name or phone that
  // another node took while the caller was editing.
  if (at == 0 || FindEditDuplicate(ordered.entries, at, before, after) != 0) return false;
  ordered.Entry(at) = after;
  SaveAll(ordered, dataDir);
  BoardLines lines(dataDir);
  // Needs the records with `after` already in place, as Renamed counts the names in them to tell
  // whether another board holds the old or the new one.
  lines.Renamed(before.name.View(), after.name.View(), ordered.entries);
  lines.Save(ordered.entries);
  Give(std::move(ordered), written);
  return true;
}

}  // namespace dialdex::list
