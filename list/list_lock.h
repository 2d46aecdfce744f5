#pragma once
// Changes to DIALDEX.DAT when several nodes share it. Each change takes the
// list lock for the moment of the change only (never while a caller types),
// reads the file as it is now and applies the change to that, so no node
// overwrites what another node added, edited or killed since its last redraw.
// Readers take no lock: the file is always replaced whole, so they see the
// old list or the new one. Each change brings the side files along under the
// same hold (BoardLines): a killed board's lines go, a renamed one's move, an
// added one starts with none.
#include <chrono>
#include <string>
#include <vector>

#include "list/bbs_list.h"
#include "list/lock_file.h"

namespace dialdex::list {

// dataDir + "DIALDEX.LCK". A lock on the list file itself would be lost with
// every rewrite (the rename puts a new file in its place), so the lock lives
// on a small file of its own beside the list, created on first use.
std::string ListLockFileName(const std::string& dataDir);

// How long a change waits for the list lock before it gives up.
inline constexpr std::chrono::seconds kListLockPatience{30};

// Exclusive hold on the list while one change is applied. Waits in short
// sleeps while another node (or another handle in this process) holds it;
// when it cannot be had within `patience` the door ends with run-time error
// 33 (lock violation) naming the lock file. A wait longer than a moment is
// told to `notice`. Not re-entrant: a second ListFileLock in the same process
// waits for the first like any other node. The lock file has LockFileMode of
// the list.
class ListFileLock {
 public:
  explicit ListFileLock(const std::string& dataDir,
                        std::chrono::milliseconds patience = kListLockPatience,
                        const LockWaitNotice& notice = {});

 private:
  LockFileHold hold_;
};

// Add: appends `entries` in order after the file's current records, as many
// as fit under 120. Answers how many were appended (the rest did not fit).
// `written`, when given, receives the list as the file now holds it (file
// order, unsorted). Nothing is written when nothing fits.
[[nodiscard]] int AppendEntries(const std::string& dataDir, const std::vector<BbsRecord>& entries,
                                BbsList* written = nullptr, const LockWaitNotice& notice = {});

// Kill: removes the record equal to entry k of `shown` (the list as last
// displayed). While the file still holds exactly the shown entries, the rest
// is written in the shown order, as a single node always did; when other nodes
// changed the file meanwhile, the current records are written sorted by name
// without the one removed. False, with nothing written, when no record equals
// the chosen entry any more (another node changed or killed it), when k is
// outside the shown list, or when the record is the file's last one (the list
// is never left empty).
[[nodiscard]] bool KillMatching(const std::string& dataDir, const BbsList& shown, int k, BbsList* written = nullptr,
                                const LockWaitNotice& notice = {});

// Edit's save: replaces the record equal to `before` (the entry as shown
// before editing) with `after`, in the shown order while the file still holds
// the shown entries, else in the current records sorted by name. False, with
// nothing written, when no record equals `before` any more, or when the edit
// gave it another entry's name or phone (FindEditDuplicate: another node
// added or edited that entry meanwhile).
[[nodiscard]] bool ReplaceMatching(const std::string& dataDir, const BbsRecord& before, const BbsRecord& after,
                                   const BbsList& shown, BbsList* written = nullptr,
                                   const LockWaitNotice& notice = {});

}  // namespace dialdex::list
