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

namespace dialdex::door {

// Only the accounts that may write the guarded file may open its lock file:
// each class with write access to it gets read and write, the others nothing.
// Anyone who could open the lock could take a lock on it and stop every
// change. 0600 when the guarded file is not there.
mode_t LockFileMode(const std::string& guardedDosName);

// Opens or creates the lock file under the link rule, with the LockFileMode
// of the guarded file. A lock file another account could hold is refused
// (run-time error 5, with the reason on stderr and in the sysop log) rather
// than waited for: one owned by an account other than ours or root's (unless
// that account is one of the group that may write the guarded file), one that
// is no regular file, one with more than one link. Only a lock file of ours
// is given the mode (an older one may have 0644).
platform::DosResult OpenLockFile(platform::DosFile& file, const std::string& dosName, const std::string& guardedDosName);

// Told true once a wait has lasted longer than a moment, false when it ends.
using LockWaitNotice = std::function<void(bool waiting)>;
inline constexpr std::chrono::milliseconds kLockNoticeAfter{300};

// The message on the message row while a wait lasts; the row is put back
// afterwards.
LockWaitNotice RowMessageNotice(platform::Crt& crt, std::string text);

}  // namespace dialdex::door
