#pragma once
// Host files shared with the other nodes and the host: opened deny-none, the
// 12-byte header guarded by a reentrant region lock, and block reads and
// writes that wait and retry while another program holds the region.
#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "host/retry_wait.h"
#include "platform/terminal/crt.h"
#include "platform/pc/dos_file.h"

namespace dialdex::host {

struct SharedFile {
  platform::DosFile file;
  std::string name;  // set by the caller before OpenShared; shown in messages
  bool isOpen = false;
  std::int16_t lockDepth = 0;
  std::uint16_t recordSize = 0;
  std::int32_t dataOffset = 0;
  std::array<std::uint8_t, 12> header{};
};

enum class LockOp : std::uint8_t { lock = 0, unlock = 1 };

class SharedAccess {
 public:
  // Positioned transfer of count bytes: a DOS error code, 100 when fewer bytes
  // were read, 101 when fewer were written. Tests replace these to play
  // another node holding the region.
  using BlockIo = std::function<int(platform::DosFile& file, std::int64_t position, void* buffer, std::size_t count)>;

  SharedAccess(RetryWait& wait, platform::Crt& crt);

  // A region lock on multinode systems (else 0 at once): up to 46 attempts
  // with a wait of 9 ticks after each refusal. Ends the program for a missing
  // lock service, a bad handle or a full lock table.
  [[nodiscard]] int LockRegion(LockOp op, const platform::DosFile& file, std::uint32_t offset, std::uint32_t length);
  [[nodiscard]] bool LockHeader(SharedFile& f);
  void UnlockHeader(SharedFile& f);

  // Both end the program (exit code 2) after reporting an error they could
  // not wait out.
  void ReadBlock(platform::DosFile& file, void* buffer, std::int32_t position, std::uint16_t count);
  void WriteBlock(platform::DosFile& file, const void* buffer, std::int32_t position, std::uint16_t count);
  void ResyncSize(platform::DosFile& file);

  [[nodiscard]] bool OpenShared(SharedFile& f);
  void CloseShared(SharedFile& f);
  // Record n (from 1) into buffer: the file's record size, at most capacity bytes.
  void ReadRecord(SharedFile& f, std::int32_t n, void* buffer, std::size_t capacity);

  // "<kind> Error <code> on file <name>" on the console; READ and WRITE end
  // the program with exit code 2.
  void ReportFileError(std::string_view kind, int code, std::string_view fileName);

  SharedFile ClosedFile() const { return SharedFile{}; }

  bool multinode = false;  // set at each opening of the host files
  BlockIo readAt;
  BlockIo writeAt;
  // The region lock itself (platform::LockRegion); tests replace it to play
  // another node holding the header or a lock service that is missing.
  std::function<int(const platform::DosFile& file, bool lock, std::uint32_t offset, std::uint32_t length)> lockAt;

 private:
  enum class Direction { read, write };
  void Transfer(Direction direction, platform::DosFile& file, void* buffer, std::int32_t position, std::uint16_t count);

  RetryWait& wait_;
  platform::Crt& crt_;
};

}  // namespace dialdex::host
