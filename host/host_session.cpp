/*
 * Carries a caller from the session start through each refresh. What the source reads is stored in
 * the shared CallerSession and drives the access flag, the status line and the deadline.
 * StartSession comes first, and TimeLimitDeadline works from whatever was stored last. A caller
 * without ANSI, or out of time at a refresh, ends the program from inside these calls, so they may
 * not return.
 */
#include "host/host_session.h"

#include "host/host_files_source.h"
#include "host/status_line.h"
#include "platform/pc/halt.h"
#include "platform/pc/session_end.h"
#include "platform/pc/sysop_log.h"

namespace dialdex::host {

namespace {
constexpr std::size_t kSystemNameLength = 30;

void ResetColours(platform::Crt& crt) {
  crt.TextColor(15);
  crt.TextBackground(0);
  crt.WriteChar(0);
}

[[noreturn]] void RefuseNoAnsi(platform::Crt& crt) {
  platform::LogEvent("refused: no ANSI: \"This program REQUIRES Ansi.\"");
  ResetColours(crt);
  crt.ClrScr();
  crt.Write("This program REQUIRES Ansi.");
  crt.Delay(400);
  platform::NoteEndReason(platform::EndReason::kRefused);
  platform::Halt(1);
}

[[noreturn]] void EndOnTimeUsedUp(platform::Crt& crt) {
  platform::LogEvent("refused: time used up: \"Time Limit Exceeded!\"");
  ShowTimeLimitExceeded(crt);
  crt.Delay(400);
  platform::NoteEndReason(platform::EndReason::kTimeLimit);
  platform::Halt(1);
}

// The status line belongs to the node's local screen: a host that carries
// the console steps aside while it is drawn.
void DrawStatusLine(platform::Crt& crt, ConsoleLink& console, const CallerInfo& caller) {
  const std::string line = BuildStatusLine(caller);
  crt.TextColor(caller.statusFg);
  crt.TextBackground(caller.statusBg);
  // The second exchange puts the host back, so leaving between the two would keep it out of the
  // console path.
  console.Exchange();
  crt.Window(1, 25, 80, 25);
  crt.GotoXY(1, 1);
  crt.WriteData(line);
  console.Exchange();
  // Rows 1 to 24 become the window again, so later output scrolls without moving row 25.
  crt.Window(1, 1, 80, 24);
}

}  // namespace

void ShowTimeLimitExceeded(platform::Crt& crt) {
  ResetColours(crt);
  crt.ClrScr();
  crt.Write("Time Limit Exceeded!");
}

struct HostSession::Impl {
  Impl(platform::Crt& c, const HostOptions& o, HostSource* s, ConsoleLink* l, LocalClock k)
      : crt(c), options(o), clock(std::move(k)) {
    if (s == nullptr) ownSource = std::make_unique<HostFilesSource>(c, o);
    // A source passed in stays its owner's; otherwise the pointer refers to ownSource, which goes
    // with Impl.
    source = s != nullptr ? s : ownSource.get();
    console = l != nullptr ? l : &ownConsole;
  }

  platform::Crt& crt;
  const HostOptions& options;
  LocalClock clock;
  std::unique_ptr<HostSource> ownSource;
  HostSource* source;
  ConsoleLink ownConsole;
  ConsoleLink* console;
  CallerSession caller;
};

HostSession::HostSession(platform::Crt& crt, const HostOptions& options, HostSource* source, ConsoleLink* console,
                         LocalClock clock)
    : impl_(std::make_unique<Impl>(crt, options, source, console, std::move(clock))) {}

// Defined here because unique_ptr needs the complete Impl to destroy it.
HostSession::~HostSession() = default;

void HostSession::StartSession() {
  Impl& s = *impl_;
  s.caller.sufficientAccess = false;
  s.caller.elapsedMinutes = 0;
  s.caller.info = s.source->Read(HostRead::sessionStart);
  // The read is stored before this test, so info is replaced even without a named caller, while
  // systemName keeps its old value.
  if (!s.caller.info.named) return;
  s.caller.systemName = s.caller.info.boardName.substr(0, kSystemNameLength);
  if (!s.caller.info.ansi) RefuseNoAnsi(s.crt);
}

void HostSession::RefreshStatus() {
  Impl& s = *impl_;
  CallerInfo info = s.source->Read(HostRead::refresh);
  // Unlike in StartSession, an unnamed read here leaves the stored caller untouched.
  if (!info.named) return;
  if (!info.ansi) RefuseNoAnsi(s.crt);
  // An empty killAccess gives false for every level; with 0, level 0 passes and -1 does not.
  info.sufficientAccess = s.options.killAccess && info.accessLevel >= *s.options.killAccess;
  info.elapsedMinutes = ElapsedMinutes(s.clock().Minute(), info.logonTime);
  s.caller.info = info;
  s.caller.callerName = info.name;
  s.caller.sufficientAccess = info.sufficientAccess;
  s.caller.elapsedMinutes = info.elapsedMinutes;
  if (info.MinutesLeft() <= 0) EndOnTimeUsedUp(s.crt);
  DrawStatusLine(s.crt, *s.console, info);
}

std::optional<std::chrono::steady_clock::time_point> HostSession::TimeLimitDeadline() {
  Impl& s = *impl_;
  const CallerInfo& info = s.caller.info;
  if (!info.named) return std::nullopt;
  const TimeOfDay now = s.clock();
  // The limit runs out when the clock's minute turns to the last one.
  const int minutesLeft = info.timeLimit - ElapsedMinutes(now.Minute(), info.logonTime);
  // With 2 minutes left at 20 seconds past the minute, 2 * 60 - 20 gives 100 seconds. A limit
  // already passed gives the present moment, not an earlier one.
  const int secondsLeft = minutesLeft * 60 - now.second;
  return std::chrono::steady_clock::now() + std::chrono::seconds(secondsLeft > 0 ? secondsLeft : 0);
}

CallerSession& HostSession::Caller() { return impl_->caller; }
const CallerSession& HostSession::Caller() const { return impl_->caller; }
std::string HostSession::BoardName() const { return impl_->caller.info.boardName; }
void HostSession::ExchangeConsole() { impl_->console->Exchange(); }

}  // namespace dialdex::host
