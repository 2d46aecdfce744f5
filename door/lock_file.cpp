#include "door/lock_file.h"

#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <memory>


namespace dialdex::door {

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
  constexpr int kRow = 24;
  auto saved = std::make_shared<std::array<platform::Cell, platform::kScreenColumns>>();
  return [&crt, text = std::move(text), saved](bool waiting) {
    if (waiting) {
      for (int c = 1; c <= platform::kScreenColumns; ++c) (*saved)[static_cast<std::size_t>(c - 1)] = crt.Screen().At(c, kRow);
      for (int c = 1; c <= platform::kScreenColumns; ++c) {
        const std::size_t k = static_cast<std::size_t>(c - 1);
        crt.PokeCell(c, kRow, k < text.size() ? static_cast<std::uint8_t>(text[k]) : ' ', 0x0F);
      }
    } else {
      for (int c = 1; c <= platform::kScreenColumns; ++c) {
        const platform::Cell& cell = (*saved)[static_cast<std::size_t>(c - 1)];
        crt.PokeCell(c, kRow, cell.ch, cell.attr);
      }
    }
    crt.Flush();
  };
}

}  // namespace dialdex::door
