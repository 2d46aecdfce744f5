/*
 * Reads, writes and locks files that other nodes may hold at the same time, pausing and retrying
 * when they are in the way. OpenShared must come first, since it takes from the header the record
 * size and data offset that ReadRecord computes with. Transfers all pass through Transfer and
 * locks through LockRegion. A lock that stays refused is reported and returned, whereas a failed
 * transfer ends the program, so a ReadBlock or WriteBlock that returns has succeeded.
 */
#include "host/shared_file.h"

#include <cerrno>
#include <cstdio>
#include <string>

#include "platform/pc/halt.h"
#include "platform/pc/sysop_log.h"

namespace dialdex::host {

using platform::DosFile;
namespace dos_error = platform::dos_error;

namespace {

// Each refused try is followed by a pause of 9 ticks, so 46 of them take about 22.7 seconds under
// wait method 0 or 2.
constexpr int kLockAttempts = 46;
constexpr int kIoRetries = 120;  // after the first attempt: 121 in all
constexpr int kRetryTicks = 9;

int SeekAndRead(DosFile& file, std::int64_t position, void* buffer, std::size_t count) {
  // Seeking on each call lets a retry start over at the same position, even after part of the data
  // has moved.
  if (int e = file.Seek(position); e != 0) return e;
  return file.ReadExact(buffer, count);
}

int LockFileRegion(const DosFile& file, bool lock, std::uint32_t offset, std::uint32_t length) {
  return platform::LockRegion(file.Fd(), lock, offset, length);
}

int SeekAndWrite(DosFile& file, std::int64_t position, void* buffer, std::size_t count) {
  if (int e = file.Seek(position); e != 0) return e;
  return file.Write(buffer, count);
}

}  // namespace

SharedAccess::SharedAccess(RetryWait& wait, platform::Crt& crt)
    : readAt(SeekAndRead), writeAt(SeekAndWrite), lockAt(LockFileRegion), wait_(wait), crt_(crt) {}

int SharedAccess::LockRegion(LockOp op, const DosFile& file, std::uint32_t offset, std::uint32_t length) {
  // On a single node nothing is locked and success is returned, so the depth counting above this
  // call still works.
  if (!multinode) return 0;
  int result = 0;
  for (int attempt = 1; attempt <= kLockAttempts; ++attempt) {
    result = lockAt(file, op == LockOp::lock, offset, length);
    if (result == 0) return 0;
    const char* fatal = nullptr;
    switch (result) {
      case 1: fatal = "Share not detected.  Load SHARE.EXE or equivalent."; break;
      case 6: fatal = "Invalid file handle"; break;
      case 36: fatal = "SHARE buffer overflow"; break;
      default: break;
    }
    // Waiting does not cure these three codes, so they end the program; other codes are retried.
    if (fatal != nullptr) {
      platform::LogEvent(std::string("shared-file error: ") + fatal + " (" + file.Name() + ")");
      crt_.WriteLn();
      crt_.WriteLn(fatal);
      platform::Halt(2);
    }
    wait_.WaitTicks(kRetryTicks);
  }
  platform::LogEvent("lock wait ran out: " + file.Name() + " still locked after " + std::to_string(kLockAttempts) +
                     " tries");
  return result;
}

bool SharedAccess::LockHeader(SharedFile& f) {
  // Just the outermost call locks bytes 0 to 11. After two calls the depth is 2; the first unlock
  // leaves 1 and the lock in place, the second releases it.
  if (f.lockDepth > 0) {
    ++f.lockDepth;
    return true;
  }
  int r = LockRegion(LockOp::lock, f.file, 0, 12);
  if (r == 0) {
    f.lockDepth = 1;
    return true;
  }
  ReportFileError("LOCK", r, f.file.Name());
  return false;
}

void SharedAccess::UnlockHeader(SharedFile& f) {
  if (f.lockDepth <= 0) return;
  if (--f.lockDepth == 0) {
    int r = LockRegion(LockOp::unlock, f.file, 0, 12);
    if (r != 0) ReportFileError("UNLOCK", r, f.file.Name());
  }
}

void SharedAccess::Transfer(Direction direction, DosFile& file, void* buffer, std::int32_t position,
                            std::uint16_t count) {
  bool first = true;
  int retries = 0;
  int e = 0;
  for (;;) {
    e = direction == Direction::read ? readAt(file, position, buffer, count) : writeAt(file, position, buffer, count);
    bool again = false;
    // A read past the end gets one extra try, and only when it comes on the first attempt; later
    // it counts as an error.
    if (e == dos_error::kReadPastEnd && first && direction == Direction::read) {
      ResyncSize(file);
      again = true;
    }
    bool denied = e == dos_error::kAccessDenied || e == dos_error::kLockViolation;
    if (denied) {
      wait_.WaitTicks(kRetryTicks);
      ++retries;
    }
    first = false;
    // The count is raised before this test, so the 121st refusal makes retries <= 120 false and
    // leaves the loop with e still set.
    if (!(again || (denied && retries <= kIoRetries))) break;
  }
  if (e != 0) ReportFileError(direction == Direction::read ? "READ" : "WRITE", e, file.Name());
}

void SharedAccess::ReadBlock(DosFile& file, void* buffer, std::int32_t position, std::uint16_t count) {
  Transfer(Direction::read, file, buffer, position, count);
}

void SharedAccess::WriteBlock(DosFile& file, const void* buffer, std::int32_t position, std::uint16_t count) {
  // The cast only fits the signature shared with reading; SeekAndWrite does not change the buffer.
  Transfer(Direction::write, file, const_cast<void*>(buffer), position, count);
}

// Another node may have made the file longer than this handle knows. On DOS
// the new tail is copied back through this handle so that it sees the new
// length; a POSIX handle always sees the file's current length, so here the
// two sizes are only taken and nothing is written: the door never writes
// into records of another program's file, not even the same bytes again.
void SharedAccess::ResyncSize(DosFile& file) {
  std::int64_t old = 0;
  if (int e = file.Size(&old); e != 0) platform::RunError(e, "size", file.Name());
  DosFile second;
  if (second.Open(file.Name()) != 0) return;
  std::int64_t grown = 0;
  if (int e = second.Size(&grown); e != 0) platform::RunError(e, "size", second.Name());
  if (int e = second.Close(); e != 0) platform::RunError(e, "close", file.Name());
  (void)old;
  (void)grown;
}

bool SharedAccess::OpenShared(SharedFile& f) {
  f.isOpen = false;
  if (f.file.Open(f.name) != 0) return false;
  f.isOpen = true;
  // A depth left from an earlier opening would make LockHeader skip the real lock.
  f.lockDepth = 0;
  if (LockHeader(f)) {
    ReadBlock(f.file, f.header.data(), 0, static_cast<std::uint16_t>(f.header.size()));
    UnlockHeader(f);
  }
  f.recordSize = static_cast<std::uint16_t>(f.header[2] | (f.header[3] << 8));
  // Low byte first: 0C 00 00 00 gives 12. The top byte is made unsigned before the shift, since
  // 80h or more moved up 24 bits does not fit a signed int.
  f.dataOffset = static_cast<std::int32_t>(static_cast<std::uint32_t>(f.header[4]) | (f.header[5] << 8) |
                                           (f.header[6] << 16) | (static_cast<std::uint32_t>(f.header[7]) << 24));
  return true;
}

void SharedAccess::CloseShared(SharedFile& f) {
  if (!f.isOpen) return;
  if (f.lockDepth > 0) {
    // Whatever the nesting, one unlock now releases the region, while the handle is still open.
    f.lockDepth = 1;
    UnlockHeader(f);
  }
  (void)f.file.Close();  // every block write was checked when it was made
  f.isOpen = false;
}

void SharedAccess::ReadRecord(SharedFile& f, std::int32_t n, void* buffer, std::size_t capacity) {
  // A smaller buffer takes the front of the record; a larger one keeps its old bytes past
  // recordSize.
  std::size_t size = f.recordSize < capacity ? f.recordSize : capacity;
  // Records count from 1: n = 3 with size 256 and offset 12 gives 12 + 2 * 256 = 524.
  auto position = static_cast<std::int32_t>(static_cast<std::uint32_t>(f.dataOffset) +
                                            static_cast<std::uint32_t>(n - 1) * f.recordSize);
  ReadBlock(f.file, buffer, position, static_cast<std::uint16_t>(size));
}

void SharedAccess::ReportFileError(std::string_view kind, int code, std::string_view fileName) {
  platform::LogEvent("shared-file error: " + std::string(kind) + " Error " + std::to_string(code) + " on file " +
                     std::string(fileName));
  crt_.Write(kind);
  crt_.Write(" Error ");
  crt_.Write(std::to_string(code));
  crt_.Write(" on file ");
  crt_.WriteData(fileName);
  crt_.WriteLn();
  // Reports of LOCK and UNLOCK return to the caller; these two kinds end in Halt.
  if (kind == "READ" || kind == "WRITE") {
    // The session ends here: say why where the sysop looks, too.
    std::string line = std::string(kind) + " Error " + std::to_string(code) + " on file " + std::string(fileName);
    std::fprintf(stderr, "%s: %s\n", program_invocation_short_name, line.c_str());
    platform::LogEvent(line);
    platform::Halt(2);
  }
}

}  // namespace dialdex::host
