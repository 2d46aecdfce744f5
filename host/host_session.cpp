// The door's host side: module start-ups, the host steps of the session
// start, and the status refresh.
//
// Host files come from outside the door. Values that would make the door read
// or write outside a file's records are handled so:
//
// | Case                                              | What the door does                              |
// |---------------------------------------------------|-------------------------------------------------|
// | CONFIG.SL2 node < 0 or > 255                      | host files unusable: no message, no status line |
// | CONFIG.SL2 nodeCount > 255, or node > nodeCount    | host files unusable (the node's record would lie |
// |                                                   | past the records NODES.SL2 is grown to)         |
// | CONFIG.SL2 userRecordNumber < 1                   | user file unusable: no caller data, no status   |
// |                                                   | line, no time limit, no ANSI refusal            |
// | USER.SL2 record size 0                            | user file unusable                              |
// | USER.SL2 record offset negative                   | user file unusable                              |
// | USER.SL2 record not wholly in the file (a size    | user file unusable; nothing is read or written  |
// | larger than the file, a number past the last one) |                                                 |
// | USER.SL2 header lock refused for good             | "LOCK Error 33 on file ...", then the header of |
// |                                                   | the last opening is used; none yet (size 0):    |
// |                                                   | user file unusable                              |
// | USER.SL2 record longer than 256 bytes             | its first 256 bytes are read                    |
// | name length byte past the bytes read              | the name is cut at the end of the bytes read    |
// | CONFIG.SL2 text length bytes                      | cut at the end of the 6858-byte image           |
//
// USER.SL2 is never written; NODES.SL2 only gains zero records past its end;
// CONFIG.SL2 gets back the bytes it held at the last opening.
#include "host/host_session.h"

#include <limits>

#include "host/host_config.h"
#include "host/host_link.h"
#include "host/multitasker.h"
#include "host/shared_file.h"
#include "host/status_line.h"
#include "platform/pc/halt.h"
#include "platform/pc/sysop_log.h"

namespace dialdex::host {

namespace {
constexpr std::size_t kHostPathLength = 60;
constexpr std::size_t kSystemNameLength = 30;
constexpr std::size_t kNameOffset = 17;
}  // namespace

struct HostSession::Impl {
  Impl(platform::Crt& c, platform::Machine& m, const HostOptions& o)
      : crt(c), machine(m), options(o), multitasker(m), shared(m, multitasker, c), link(m) {}

  bool OpenUserFile();
  bool ReadCallerRecord();
  void CloseUserFile() { shared.CloseShared(userFile); }
  void ResetColours();
  [[noreturn]] void RefuseNoAnsi();
  ClockTime ReadClock();

  platform::Crt& crt;
  platform::Machine& machine;
  const HostOptions& options;
  Multitasker multitasker;
  SharedAccess shared;
  HostConfig hostConfig;
  HostLink link;
  CallerSession caller;
  SharedFile userFile;
};

// The header of the last opening stays: it is used again when the lock on
// it is refused this time.
bool HostSession::Impl::OpenUserFile() {
  userFile.name = hostConfig.dataDir() + "USER.SL2";
  return shared.OpenShared(userFile);
}

// False when the record cannot be where the host files say it is; then
// nothing is read.
bool HostSession::Impl::ReadCallerRecord() {
  std::int32_t n = hostConfig.userRecordNumber();
  if (n < 1 || userFile.recordSize == 0 || userFile.dataOffset < 0) return false;
  std::size_t count = userFile.recordSize < caller.userRecord.size() ? userFile.recordSize : caller.userRecord.size();
  std::int64_t position = static_cast<std::int64_t>(userFile.dataOffset) +
                          static_cast<std::int64_t>(n - 1) * userFile.recordSize;
  // The whole record must lie in the file, though at most 256 bytes of it are read.
  std::int64_t end = position + userFile.recordSize;
  if (end > std::numeric_limits<std::int32_t>::max()) return false;
  std::int64_t size = 0;
  if (int e = userFile.file.Size(&size); e != 0) platform::RunError(e, "size", userFile.file.Name());
  if (end > size) return false;

  caller.userRecord.fill(0);
  shared.ReadRecord(userFile, n, caller.userRecord.data(), count);
  std::size_t length = caller.userRecord[kNameOffset];
  if (kNameOffset + 1 + length > count) {
    length = count > kNameOffset + 1 ? count - kNameOffset - 1 : 0;
    caller.userRecord[kNameOffset] = static_cast<std::uint8_t>(length);
  }
  return true;
}

void HostSession::Impl::ResetColours() {
  crt.TextColor(15);
  crt.TextBackground(0);
  crt.WriteChar(0);
}

void HostSession::Impl::RefuseNoAnsi() {
  platform::LogEvent("refused: no ANSI: \"This program REQUIRES Ansi.\"");
  ResetColours();
  crt.ClrScr();
  crt.Write("This program REQUIRES Ansi.");
  crt.Delay(400);
  platform::Halt(1);
}

ClockTime HostSession::Impl::ReadClock() {
  platform::Registers r;
  r.ax = 0x2C00;
  machine.Intr(0x21, r);
  return ClockTime{r.ch(), r.cl()};
}

void ShowTimeLimitExceeded(platform::Crt& crt) {
  crt.TextColor(15);
  crt.TextBackground(0);
  crt.WriteChar(0);
  crt.ClrScr();
  crt.Write("Time Limit Exceeded!");
}

HostSession::HostSession(platform::Crt& crt, platform::Machine& machine, const HostOptions& options)
    : impl_(std::make_unique<Impl>(crt, machine, options)) {
  Impl& s = *impl_;
  s.multitasker.DetectMultitasker();
  s.shared.StartUp();
  StartHostConfig(s.hostConfig);
  s.link.StartUp();
  s.link.InstallConsoleRouting(crt);
  s.caller.userRecord.fill(0);
  s.userFile = s.shared.ClosedFile();
}

HostSession::~HostSession() {
  // The exit step: no lock on the user file outlives the door.
  try {
    impl_->CloseUserFile();
  } catch (const platform::HaltSignal&) {
    // already on the way out
  }
}

void HostSession::StartSession() {
  Impl& s = *impl_;
  s.caller.sufficientAccess = false;
  s.caller.elapsedMinutes = 0;
  s.hostConfig.hostDir = s.options.hostPath.substr(0, kHostPathLength);
  if (OpenHostFiles(s.hostConfig, s.shared, s.multitasker, s.crt) && s.OpenUserFile() && s.ReadCallerRecord()) {
    s.caller.systemName = s.hostConfig.boardName().substr(0, kSystemNameLength);
    if (s.hostConfig.ansi() == 0) s.RefuseNoAnsi();
  }
  s.CloseUserFile();
  CloseHostFiles(s.hostConfig);
}

void HostSession::RefreshStatus() {
  Impl& s = *impl_;
  platform::Crt& crt = s.crt;
  s.hostConfig.hostDir = s.options.hostPath.substr(0, kHostPathLength);
  if (!OpenHostFiles(s.hostConfig, s.shared, s.multitasker, crt)) return;
  if (s.OpenUserFile() && s.ReadCallerRecord()) {
    const HostConfig& hc = s.hostConfig;
    if (hc.ansi() == 0) s.RefuseNoAnsi();
    s.caller.callerName = s.caller.UserName();
    s.caller.sufficientAccess = s.caller.AccessLevel() >= s.options.killAccess;
    s.caller.elapsedMinutes = ElapsedMinutes(s.ReadClock(), hc.logonTime());
    if (hc.timeLimit() - s.caller.elapsedMinutes <= 0) {
      platform::LogEvent("refused: time used up: \"Time Limit Exceeded!\"");
      ShowTimeLimitExceeded(crt);
      WriteBackHostConfig(s.hostConfig);
      crt.Delay(400);
      platform::Halt(1);
    }
    StatusValues v;
    v.userName = s.caller.callerName;
    v.accessLevel = s.caller.AccessLevel();
    v.secondLevel = s.caller.SecondLevel();
    v.elapsedMinutes = s.caller.elapsedMinutes;
    v.timeLimit = hc.timeLimit();
    v.node = hc.node;
    v.flagS = hc.flagS() != 0;
    v.flagA = hc.flagA() != 0;
    v.flagC = hc.flagC() != 0;
    v.flagNl = hc.flagNl() != 0;
    v.flagI = hc.flagI() != 0;
    std::string line = BuildStatusLine(v);

    crt.TextColor(hc.statusFg());
    crt.TextBackground(hc.statusBg());
    s.link.ExchangeConsoleVectors();
    crt.Window(1, 25, 80, 25);
    crt.GotoXY(1, 1);
    crt.WriteData(line);
    s.link.ExchangeConsoleVectors();
    crt.Window(1, 1, 80, 24);
    WriteBackHostConfig(s.hostConfig);
  }
  s.CloseUserFile();
  CloseHostFiles(s.hostConfig);
}

CallerSession& HostSession::Caller() { return impl_->caller; }
const CallerSession& HostSession::Caller() const { return impl_->caller; }
std::string HostSession::BoardName() const { return impl_->hostConfig.boardName(); }
void HostSession::ExchangeConsoleVectors() { impl_->link.ExchangeConsoleVectors(); }

}  // namespace dialdex::host
