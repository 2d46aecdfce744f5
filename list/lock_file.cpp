#include "list/lock_file.h"

#include <sys/stat.h>
#include <unistd.h>

#include <memory>

#include "door/screen_layout.h"
#include "platform/terminal/row_message.h"

namespace dialdex::list {
namespace {

constexpr std::uint8_t kMessageAttr = door::kWhite;  // on black

}  // namespace

mode_t LockFileMode(const std::string& guardedDosName) {
  platform::ResolvedName r = platform::ResolveDosName(guardedDosName);
  struct stat st;
  if (r.error != 0 || stat(r.hostPath.c_str(), &st) != 0) return 0600;
  mode_t mode = 0;
  if (st.st_mode & S_IWUSR) mode |= S_IRUSR | S_IWUSR;
  if (st.st_mode & S_IWGRP) mode |= S_IRGRP | S_IWGRP;
  if (st.st_mode & S_IWOTH) mode |= S_IROTH | S_IWOTH;
  return mode != 0 ? mode : 0600;
}

int OpenLockFile(platform::DosFile& file, const std::string& dosName, mode_t mode) {
  if (int e = file.OpenOrCreate(dosName, mode); e != 0) return e;
  struct stat st;
  // The umask may have taken bits a group of nodes needs; the owner puts them back.
  if (fstat(file.Fd(), &st) == 0 && st.st_uid == geteuid() && (st.st_mode & 07777) != mode)
    fchmod(file.Fd(), mode);
  return 0;
}

LockWaitNotice RowMessageNotice(platform::Crt& crt, std::string text) {
  auto message = std::make_shared<platform::RowMessage>(crt, door::kMessageRow);
  return [&crt, text = std::move(text), message](bool waiting) {
    if (waiting) {
      message->Show(text, kMessageAttr);
    } else {
      message->TakeAway();
    }
    crt.Flush();
  };
}

}  // namespace dialdex::list
