#pragma once
// Small files that only carry a region lock (DIALDEX.LCK beside the list,
// BBSLIST.LCK in the list directory), and the wait for their lock.
#include <sys/types.h>

#include <chrono>
#include <functional>
#include <optional>
#include <string>

#include "platform/pc/dos_file.h"
#include "platform/terminal/crt.h"

namespace dialdex::list {

// Only the accounts that may write the guarded file may open its lock file:
// each class with write access to it gets read and write, the others nothing.
// Anyone who could open the lock could take a lock on it and stop every
// change. 0600 when the guarded file is not there.
mode_t LockFileMode(const std::string& guardedDosName);

// Opens or creates the lock file under the link rule, with `mode`; a lock
// file of ours with another mode (an older one, 0644) is given `mode`.
int OpenLockFile(platform::DosFile& file, const std::string& dosName, mode_t mode);

// Told true once a wait has lasted longer than a moment, false when it ends.
using LockWaitNotice = std::function<void(bool waiting)>;
inline constexpr std::chrono::milliseconds kLockNoticeAfter{300};

// The message on the message row while a wait lasts; the row is put back
// afterwards.
LockWaitNotice RowMessageNotice(platform::Crt& crt, std::string text);

}  // namespace dialdex::list
