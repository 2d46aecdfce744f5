// Host files come from outside the door. Once CONFIG.SL2 is found, the
// session runs with the caller's limits or not at all: every case below that
// would leave it without them ends the door as a short read does ("READ
// Error <code> on file <name>" on the screen and stderr, exit code 2).
//
// | Case                                              | What the door does                              |
// |---------------------------------------------------|-------------------------------------------------|
// | CONFIG.SL2 not openable (or refused as a link)    | READ Error <code> on CONFIG.SL2                  |
// | CONFIG.SL2 node < 0 or > 255                      | READ Error 100 on NODES.SL2                      |
// | CONFIG.SL2 nodeCount > 255, or node > nodeCount    | READ Error 100 on NODES.SL2 (the node's record   |
// |                                                   | would lie past the records the file is grown to) |
// | CONFIG.SL2 log-on hour > 23 or minute > 59         | READ Error 13 on CONFIG.SL2                      |
// | NODES.SL2 in neither directory                    | READ Error <code> on NODES.SL2                   |
// | USER.SL2 not openable                             | READ Error <code> on USER.SL2                    |
// | CONFIG.SL2 userRecordNumber < 1                   | READ Error 100 on USER.SL2                       |
// | USER.SL2 record size 0                            | READ Error 100 on USER.SL2                       |
// | USER.SL2 record offset negative                   | READ Error 100 on USER.SL2                       |
// | USER.SL2 record not wholly in the file (a size    | READ Error 100 on USER.SL2; nothing is read      |
// | larger than the file, a number past the last one) |                                                 |
// | USER.SL2 header lock refused for good             | "LOCK Error 33 on file ...", then the header of |
// |                                                   | the last opening is used; none yet (size 0):    |
// |                                                   | READ Error 100 on USER.SL2                       |
// | USER.SL2 record longer than 256 bytes             | its first 256 bytes are read                    |
// | name length byte past the bytes read              | the name is cut at the end of the bytes read    |
// | CONFIG.SL2 text length bytes                      | cut at the end of the 6858-byte image           |
//
// USER.SL2 is never written; NODES.SL2 only gains zero records past its end;
// CONFIG.SL2 gets back the bytes it held at the last opening.
#include "host/host_files_source.h"

#include <limits>

#include "platform/pc/halt.h"

namespace dialdex::host {

namespace {
constexpr std::size_t kHostPathLength = 60;
constexpr std::size_t kNameOffset = 17;
constexpr std::size_t kAccessOffset = 206;
constexpr std::size_t kSecondLevelOffset = 208;

std::int16_t RecordWord(const std::array<std::uint8_t, 256>& record, std::size_t offset) {
  return static_cast<std::int16_t>(record[offset] | (record[offset + 1] << 8));
}
}  // namespace

HostFilesSource::HostFilesSource(platform::Crt& crt, const HostOptions& options, RetryWait::Sleep sleep)
    : crt_(crt), options_(options), wait_(std::move(sleep)), shared_(wait_, crt) {
  wait_.beforeWait = [&crt] { crt.Flush(); };
  StartHostConfig(hostConfig_);
  userFile_ = shared_.ClosedFile();
}

HostFilesSource::~HostFilesSource() {
  try {
    shared_.CloseShared(userFile_);
  } catch (const platform::HaltSignal&) {
    // already on the way out
  }
}

// With CONFIG.SL2 found, the session runs with the caller's limits or not at
// all: a user file that cannot be used ends the door as a short read does.
void HostFilesSource::OpenUserFile() {
  // The header of the last opening stays: it is used again when the lock on
  // it is refused this time.
  userFile_.name = hostConfig_.dataDir() + "USER.SL2";
  if (!shared_.OpenShared(userFile_)) {
    platform::DosFile probe;
    int e = probe.Open(userFile_.name);
    shared_.ReportFileError("READ", e != 0 ? e : platform::dos_error::kAccessDenied, userFile_.name);
  }
  if (userFile_.recordSize == 0) shared_.ReportFileError("READ", platform::dos_error::kReadPastEnd, userFile_.name);
}

void HostFilesSource::ReadCallerRecord() {
  const int pastEnd = platform::dos_error::kReadPastEnd;
  std::int32_t n = hostConfig_.userRecordNumber();
  if (n < 1 || userFile_.dataOffset < 0) shared_.ReportFileError("READ", pastEnd, userFile_.name);
  std::size_t count = userFile_.recordSize < userRecord_.size() ? userFile_.recordSize : userRecord_.size();
  std::int64_t position = static_cast<std::int64_t>(userFile_.dataOffset) +
                          static_cast<std::int64_t>(n - 1) * userFile_.recordSize;
  // The whole record must lie in the file, though at most 256 bytes of it are read.
  std::int64_t end = position + userFile_.recordSize;
  std::int64_t size = 0;
  if (int e = userFile_.file.Size(&size); e != 0) platform::RunError(e, "size", userFile_.file.Name());
  if (end > std::numeric_limits<std::int32_t>::max() || end > size)
    shared_.ReportFileError("READ", pastEnd, userFile_.name);

  userRecord_.fill(0);
  shared_.ReadRecord(userFile_, n, userRecord_.data(), count);
  std::size_t length = userRecord_[kNameOffset];
  if (kNameOffset + 1 + length > count) {
    length = count > kNameOffset + 1 ? count - kNameOffset - 1 : 0;
    userRecord_[kNameOffset] = static_cast<std::uint8_t>(length);
  }
}

CallerInfo HostFilesSource::Caller() const {
  const HostConfig& hc = hostConfig_;
  CallerInfo c;
  c.named = true;
  c.name.assign(reinterpret_cast<const char*>(userRecord_.data()) + kNameOffset + 1, userRecord_[kNameOffset]);
  c.accessLevel = RecordWord(userRecord_, kAccessOffset);
  c.secondLevel = RecordWord(userRecord_, kSecondLevelOffset);
  c.logonTime = hc.logonTime();
  c.timeLimit = hc.timeLimit();
  c.boardName = hc.boardName();
  c.ansi = hc.ansi() != 0;
  c.node = hc.node;
  c.statusFg = hc.statusFg();
  c.statusBg = hc.statusBg();
  c.flags = HostFlags{hc.flagS() != 0, hc.flagA() != 0, hc.flagC() != 0, hc.flagNl() != 0, hc.flagI() != 0};
  return c;
}

CallerInfo HostFilesSource::Read(HostRead purpose) {
  hostConfig_.hostDir = options_.hostPath.substr(0, kHostPathLength);
  hostConfig_.slbbs = options_.slbbs;
  if (!OpenHostFiles(hostConfig_, shared_, wait_, crt_)) return CallerInfo{};
  OpenUserFile();
  ReadCallerRecord();
  CallerInfo caller = Caller();
  if (purpose == HostRead::refresh && caller.ansi) WriteBackHostConfig(hostConfig_);
  shared_.CloseShared(userFile_);
  CloseHostFiles(hostConfig_);
  return caller;
}

}  // namespace dialdex::host
