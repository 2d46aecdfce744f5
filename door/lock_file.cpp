/*
 * Opens the small files that carry locks and shows a message while a caller waits for one. The
 * permissions come from the guarded file, which is looked up again after the open to judge whether
 * the lock file's owner is acceptable.
 */
#include "door/lock_file.h"

#include <sys/stat.h>
#include <unistd.h>

#include <memory>
#include <optional>
#include <string_view>

#include "door/screen_layout.h"
#include "platform/pc/halt.h"
#include "platform/pc/lock_owner.h"
#include "platform/terminal/row_message.h"

namespace dialdex::door {
namespace {

constexpr std::uint8_t kMessageAttr = kWhite;  // on black

std::optional<struct stat> GuardedFile(const std::string& guardedDosName) {
  platform::ResolvedName r = platform::ResolveDosName(guardedDosName);
  struct stat st;
  if (r.error != 0 || stat(r.hostPath.c_str(), &st) != 0) return std::nullopt;
  return st;
}

}  // namespace

// Write access alone decides: a guarded file of mode 0664 gives 0660, as others may only read it.
// A file nobody may write, such as 0444, gives no bits and falls back to 0600.
mode_t LockFileMode(const std::string& guardedDosName) {
  const auto guarded = GuardedFile(guardedDosName);
  if (!guarded) return 0600;
  const struct stat& st = *guarded;
  mode_t mode = 0;
  if (st.st_mode & S_IWUSR) mode |= S_IRUSR | S_IWUSR;
  if (st.st_mode & S_IWGRP) mode |= S_IRGRP | S_IWGRP;
  if (st.st_mode & S_IWOTH) mode |= S_IROTH | S_IWOTH;
  return mode != 0 ? mode : 0600;
}

platform::DosResult OpenLockFile(platform::DosFile& file, const std::string& dosName, const std::string& guardedDosName) {
  const mode_t mode = LockFileMode(guardedDosName);
  if (platform::DosResult e = file.OpenOrCreate(dosName, mode); e != 0) return e;
  struct stat st;
  if (fstat(file.Fd(), &st) != 0) return platform::dos_error::kAccessDenied;
  const auto guarded = GuardedFile(guardedDosName);
  // A missing guarded file is passed as null, leaving the check with the lock file's own data.
  if (const std::string_view why = platform::UntrustedLockFile(st, guarded ? &*guarded : nullptr); !why.empty()) {
    (void)file.Close();
    platform::RunError(platform::dos_error::kAccessDenied, "open", dosName, why);
  }
  // The umask may have taken bits a group of nodes needs; the owner puts them back.
  if (st.st_uid == geteuid() && (st.st_mode & 07777) != mode) fchmod(file.Fd(), mode);
  return 0;
}

LockWaitNotice RowMessageNotice(platform::Crt& crt, std::string text) {
  // std::function needs a copyable target, so the message is shared: a copy of the notice can take
  // away what another has shown. The crt is held by reference and must outlive them.
  auto message = std::make_shared<platform::RowMessage>(crt, kMessageRow);
  return [&crt, text = std::move(text), message](bool waiting) {
    if (waiting) {
      message->Show(text, kMessageAttr);
    } else {
      message->TakeAway();
    }
    crt.Flush();
  };
}

}  // namespace dialdex::door
