#pragma once
// One open DOS file handle: its typed opens (a DOS name or a host path, under
// the link rule, never waiting on what is not a regular file), its reads,
// writes and seeks, each answering a DOS error code; and erasing a file by
// its DOS name.
#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/pc/dos_error.h"

namespace dialdex::platform {

[[nodiscard]] int EraseFile(std::string_view dosName);

// One open DOS file handle. Closed on destruction.
class DosFile {
 public:
  DosFile() = default;
  DosFile(const DosFile&) = delete;
  DosFile& operator=(const DosFile&) = delete;
  DosFile(DosFile&& other) noexcept;
  DosFile& operator=(DosFile&& other) noexcept;
  ~DosFile();

  // Every open is typed and never waits: only a regular file is opened (a
  // FIFO, device, socket or directory at the name is refused with error 5,
  // without blocking on it), and what was opened is the file that was checked.

  // Existing file, read/write, deny none.
  DosResult Open(std::string_view dosName);
  // Existing file, read only (text files).
  DosResult OpenRead(std::string_view dosName);
  // The same for a host path, without DOS name resolution.
  DosResult OpenHostRead(const std::string& hostPath);
  // New file, or an existing one truncated (under the link rule).
  DosResult Create(std::string_view dosName);
  // Existing file (under the link rule) or a new one with this mode, never truncated.
  DosResult OpenOrCreate(std::string_view dosName, mode_t mode);
  // The same for a host path.
  DosResult OpenOrCreateHost(const std::string& hostPath, mode_t mode);
  // Always a new file: whatever has the name is removed first (never
  // followed), then the file is created exclusively.
  DosResult CreateNew(std::string_view dosName);

  // Reads up to count bytes; *got says how many came (0 at end of file).
  [[nodiscard]] int Read(void* buffer, std::size_t count, std::size_t* got);
  // Reads exactly count bytes, or answers 100 (read past end).
  [[nodiscard]] int ReadExact(void* buffer, std::size_t count);
  // Writes count bytes, or answers 101 (short write).
  [[nodiscard]] int Write(const void* buffer, std::size_t count);
  [[nodiscard]] int Seek(std::int64_t position);
  [[nodiscard]] int Size(std::int64_t* size);
  [[nodiscard]] int Position(std::int64_t* position);
  [[nodiscard]] int Sync();
  [[nodiscard]] int Close();

  bool IsOpen() const { return fd_ >= 0; }
  int Fd() const { return fd_; }
  const std::string& Name() const { return name_; }  // the DOS name it was opened with

 private:
  // Releases the handle, then takes the descriptor `open` gives, as `name`.
  template <typename Opener>
  DosResult OpenWith(std::string name, Opener open);
  DosResult OpenExistingAs(std::string_view dosName, int flags);
  void Release() noexcept;
  int fd_ = -1;
  std::string name_;
};

}  // namespace dialdex::platform
