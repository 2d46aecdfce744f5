#pragma once
// DOS files on POSIX. The programs build DOS names by plain concatenation;
// ResolveDosName maps one to a host path: '\' and '/' both separate, an
// absolute Linux path is taken as it is, a drive letter maps to the directory
// named by DIALDEX_DRIVE_<LETTER> (no mapping: error 3), each existing
// component is matched without regard to letter case, and a new file takes its
// name as written. A link at a directory's name is taken under the same rule
// as a link at a file's (below). Every operation answers a DOS error code
// (0 = success); one that refused a name says why.
#include <sys/stat.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace dialdex::platform {

namespace dos_error {
inline constexpr int kNone = 0, kInvalidFunction = 1, kFileNotFound = 2, kPathNotFound = 3, kTooManyFiles = 4,
                     kAccessDenied = 5, kInvalidHandle = 6, kLockViolation = 33, kReadPastEnd = 100,
                     kShortWrite = 101, kFileNotOpen = 103;
}

// A DOS error code, and for a name refused under the link rule the reason
// ("a link owned by another account", "a FIFO", ...), so that the line
// reporting it can say why. Converts to and from the plain code.
class [[nodiscard]] DosResult {
 public:
  DosResult(int code = 0) : code_(code) {}  // NOLINT: a plain code is a result
  DosResult(int code, std::string why) : code_(code), why_(std::move(why)) {}
  operator int() const { return code_; }  // NOLINT: callers test and pass the code
  int Code() const { return code_; }
  const std::string& Why() const { return why_; }

 private:
  int code_ = 0;
  std::string why_;
};

// The DOS code for a system error number (files made outside DosFile).
[[nodiscard]] int DosErrorOf(int err);
// The same for a failed write, where an error of no other kind is the disk's
// (101), as DosFile's writes answer.
[[nodiscard]] int DosWriteErrorOf(int err);

struct ResolvedName {
  std::string hostPath;  // valid when error == 0
  int error = 0;
  std::string why;  // the reason of a refused directory link
  // The lstat of the last component when it was found as written, for a
  // check that follows at once (CheckWritableName) to take.
  std::optional<struct stat> seen;
  DosResult Result() const { return DosResult(error, why); }
};

// forCreate: the last component need not exist (it keeps its spelling when it
// does not); the directories before it must.
[[nodiscard]] ResolvedName ResolveDosName(std::string_view dosName, bool forCreate = false);

// DOS find-first with every attribute: true when a file or a directory of that
// name exists. Wildcards ? and * in the last component match as DOS matches.
[[nodiscard]] bool FindFirst(std::string_view dosName);
// As FindFirst, for ordinary files only; gives the size of the one found.
[[nodiscard]] bool FindFirstFile(std::string_view dosName, std::int64_t* size);

[[nodiscard]] int EraseFile(std::string_view dosName);

// The rule for every name the programs write to or replace, in directories
// other local accounts may write to: a symbolic link is followed only when
// the program's own user (or root) owns it and it names a regular file; a
// link of another account, a dangling link, a device, FIFO, socket or
// directory is refused with error 5 (access denied) and nothing is written.
// Reading follows the same rule, so a planted name steers no read either.
struct WritableName {
  bool exists = false;
  bool isLink = false;  // the sysop's own link to a regular file
  struct stat st {};    // of the regular file (the link's target for a link)
};
// `seen`: the name's lstat taken a moment before (ResolvedName::seen), in
// place of a new one.
DosResult CheckWritableName(const std::string& hostPath, WritableName* found, const struct stat* seen = nullptr);
// The same rule for a directory's name: 0 for a directory or a link of ours or
// root's to one; 5 for another account's link or a dangling one, 3 for
// anything else or nothing.
DosResult CheckDirectory(const std::string& hostPath);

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

// A region lock of DOS function 5Ch as a non-blocking fcntl record lock:
// 0, or 33 when another process holds the region.
[[nodiscard]] int LockRegion(int fd, bool lock, std::uint32_t offset, std::uint32_t length);

// Replaces the file whole: the bytes go to a temporary file in the same
// directory, are flushed to disk and renamed over the old file, which keeps
// its permissions. On any failure the old file stays as it was.
DosResult ReplaceFile(std::string_view dosName, std::string_view bytes);
// The same for a host path, for the files the programs keep outside DOS names
// (the launcher's host files, the node monitor). Every program replaces files
// through this one function. A live file, rebuilt whole at every call, is
// still renamed into place (never seen torn) but waits for no disk.
enum class Durability { kFlushed, kLive };
DosResult ReplaceHostFile(const std::string& path, std::string_view bytes, Durability durability = Durability::kFlushed);

// Text file reading: a line ends at CR, a LF after the CR belongs to the line
// end, a LF alone does not end a line, Ctrl-Z ends the file, and a line keeps
// at most 255 characters (the rest of it is passed over).
class TextReader {
 public:
  DosResult Open(std::string_view dosName);
  // False at end of file.
  bool ReadLine(std::string& line);
  [[nodiscard]] int Error() const { return error_; }
  // A file opened for reading loses nothing when its close fails.
  int Close() { return file_.Close(); }

 private:
  int Fill();
  DosFile file_;
  std::string buffer_;
  std::size_t pos_ = 0;
  bool eof_ = false;
  int error_ = 0;
};

}  // namespace dialdex::platform
