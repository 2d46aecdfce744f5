/*
 * Turns errno values into DOS codes through one stateless switch, which the write variant reuses
 * with its own fallback.
 */
#include "platform/pc/dos_error.h"

#include <cerrno>

namespace dialdex::platform {

int DosErrorOf(int err, int fallback) {
  switch (err) {
    case 0: return dos_error::kNone;
    case ENOENT: return dos_error::kFileNotFound;
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP: return dos_error::kPathNotFound;
    case EACCES:
    case EPERM:
    case EISDIR:
    case EROFS:
    case ETXTBSY:
    case EEXIST: return dos_error::kAccessDenied;
    case EMFILE:
    case ENFILE: return dos_error::kTooManyFiles;
    case EBADF: return dos_error::kInvalidHandle;
    case ENOSPC:
    case EDQUOT:
    case EFBIG: return dos_error::kShortWrite;
    case EAGAIN: return dos_error::kLockViolation;
    case ENOLCK: return 36;  // sharing buffer overflow
    // Only unlisted numbers such as EIO get here, so a caller's fallback never overrides a case
    // above.
    default: return fallback;
  }
}

// EIO becomes 101 through the fallback, while EBADF still gives 6 and 0 stays success.
int DosWriteErrorOf(int err) { return DosErrorOf(err, dos_error::kShortWrite); }

}  // namespace dialdex::platform
