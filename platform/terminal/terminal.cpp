#include "platform/terminal/terminal.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <string>
#include <string_view>
#include <utility>

#include "platform/pc/halt.h"
#include "platform/terminal/key_decoder.h"
#include "platform/terminal/line_pace.h"
#include "platform/terminal/line_write.h"
#include "platform/terminal/output_queue.h"
#include "platform/terminal/renderer.h"

namespace dialdex::platform {
namespace {

// How long the line must be quiet before a lone ESC counts as the Escape key:
// long enough that a sequence split by the network is not torn apart.
constexpr int kEscapeQuietMs = 150;
// A terminal's answer (a control string, a device answer) is no key anyone
// types: a split in it may last longer before what came is given up.
constexpr int kAnswerQuietMs = 1000;

// The settings may say how fast the line is (bits a second, as the host
// gives it) and turn the question to the terminal off ("off").
long LineSpeedOf(const TerminalSettings& settings) {
  if (settings.lineBps.empty()) return 0;
  char* end = nullptr;
  const long bps = std::strtol(settings.lineBps.c_str(), &end, 10);
  return *end == '\0' ? bps : 0;
}

// A terminal, or a socket with one at its far end, may answer a question;
// a pipe or a file never does.
bool MayAnswer(int fd) {
  struct stat st {};
  return isatty(fd) == 1 || (::fstat(fd, &st) == 0 && S_ISSOCK(st.st_mode));
}

// A socket's queue tells the kernel's side of the line's pace (see LinePace).
bool IsSocket(int fd) {
  struct stat st {};
  return ::fstat(fd, &st) == 0 && S_ISSOCK(st.st_mode);
}

// Signal handlers can reach only what lives outside any object: the mode to
// put back and the fact that a signal came.
volatile std::sig_atomic_t gSignalled = 0;
volatile std::sig_atomic_t gHaveSavedMode = 0;
volatile std::sig_atomic_t gChildRunning = 0;
int gTtyFd = -1;
struct termios gSavedMode;

void OnEndSignal(int sig) {
  // Ctrl-C typed while a child program has the terminal is the child's (it
  // gets the default handling: caught signals are reset by exec).
  if (sig == SIGINT && gChildRunning) return;
  gSignalled = 1;
  // Put the caller's terminal back now, in case the program never reaches
  // its exit steps; tcsetattr may be called from a handler.
  if (gHaveSavedMode) tcsetattr(gTtyFd, TCSANOW, &gSavedMode);
}

constexpr int kEndSignals[] = {SIGHUP, SIGINT, SIGTERM};

}  // namespace

struct Terminal::Impl {
  std::unique_ptr<CallerLine> line;
  int inFd;
  int outFd;
  LineWriter writer;
  bool probeWanted;
  Charset charset;
  Renderer renderer;
  KeyDecoder decoder;
  bool isTty = false;
  bool raw = false;
  bool hungUp = false;
  bool endOfInput = false;
  bool wroteAnything = false;
  struct termios original {};
  std::uint64_t bytesSent = 0;
  std::chrono::steady_clock::time_point lastInput = std::chrono::steady_clock::now();
  LinePace pace;
  std::optional<ScreenState> held;  // the latest picture, until the line has taken it all
  bool asked = false, askedCterm = false;  // the questions to the terminal
  TerminalCaps caps;
  std::function<void()> later;  // work waiting for the line to be idle
  std::chrono::steady_clock::time_point laterAt;
  struct sigaction previous[3] {};
  struct sigaction previousPipe {};
  bool savedPrevious = false;  // the dispositions found at start, put back at the end

  Impl(std::unique_ptr<CallerLine> callerLine, const TerminalSettings& settings)
      : line(std::move(callerLine)),
        inFd(line->InputFd()),
        outFd(line->OutputFd()),
        writer(outFd),
        probeWanted(settings.probe != "off"),
        charset(CharsetOf(settings, line->TerminalType())),
        renderer(charset),
        decoder(charset),
        pace([fd = outFd, tells = QueueTells(outFd)] { return tells ? QueuedOutputBytes(fd) : 0; }) {
    isTty = isatty(inFd) == 1 && tcgetattr(inFd, &original) == 0;
    pace.SetBitsPerSecond(LineSpeedOf(settings));
  }

  // Asked before the first picture, which clears whatever a terminal that
  // does not know the question may have shown of it. Nobody waits for the
  // answer: it is taken out of the keys whenever it comes, and the pictures
  // after it use what it says. Where nothing else tells the line's pace, the
  // terminal is also asked where its cursor is: if it answers, it is asked
  // again after the pictures (see LinePace); if not, never again.
  void AskTerminal() {
    if (!probeWanted || !MayAnswer(inFd)) return;
    asked = true;
    pace.SetAnswersMayPace(!IsSocket(outFd) && !pace.BytesPerSecond());
    WriteAll(line->Wire(kDeviceQuestion));
    AskWhereIfDue();
  }

  // A picture, and where the terminal's answers pace the line the question
  // after it, in one write.
  void WriteWithQuestion(std::string_view bytes) {
    const bool ask = pace.AsksAfterSending();
    std::string wire = line->Wire(bytes);
    if (ask) wire += line->Wire(kWhereQuestion);
    WriteAll(wire);
    if (ask && !hungUp) pace.Asked(std::chrono::steady_clock::now());
  }

  void AskWhereIfDue() {
    if (hungUp || !pace.ShouldAsk()) return;
    WriteAll(line->Wire(kWhereQuestion));
    pace.Asked(std::chrono::steady_clock::now());
  }

  void TakeAnswers() {
    // A cursor report answers the question only while one is out; any other
    // (a late one, a flood, a function key that looks alike) is dropped.
    while (decoder.TakeCursorReport()) {
      if (!pace.QuestionOut()) continue;
      pace.Answered(std::chrono::steady_clock::now());
      AskWhereIfDue();  // what went out after the question
    }
    while (auto params = decoder.NextAnswer()) {
      if (!asked) continue;  // nobody asked: not the terminal's answer to us
      const auto answer = ParseDeviceAnswer(*params);
      if (!answer || answer->kind == DeviceAnswer::Kind::kCtermExtensions) continue;
      caps = answer->caps;
      renderer.SetCaps(caps);
      if (answer->kind == DeviceAnswer::Kind::kCterm && !askedCterm) {
        askedCterm = true;
        WriteAll(line->Wire(kCtermQuestion));
      }
    }
  }

  void InstallHandlers() {
    struct sigaction sa {};
    sa.sa_handler = OnEndSignal;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = 0;  // no SA_RESTART: a wait must wake up and see the signal
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    for (int i = 0; i < 3; ++i) sigaction(kEndSignals[i], &sa, savedPrevious ? nullptr : &previous[i]);
    // A caller gone while we write shows as EPIPE, not as a silent death.
    sigaction(SIGPIPE, &ignore, savedPrevious ? nullptr : &previousPipe);
    savedPrevious = true;
  }

  // Around a child program. The handlers stay: exec resets caught signals
  // to their defaults in the child, and a hang-up meanwhile must still end
  // the door once the child is done. An ignored signal would stay ignored in
  // the child, so SIGPIPE goes back to its default.
  void HandlersForChild(bool childRunning) {
    gChildRunning = childRunning ? 1 : 0;
    struct sigaction pipe {};
    pipe.sa_handler = childRunning ? SIG_DFL : SIG_IGN;
    sigemptyset(&pipe.sa_mask);
    sigaction(SIGPIPE, &pipe, nullptr);
  }

  void RestoreHandlers() {
    if (!savedPrevious) return;
    for (int i = 0; i < 3; ++i) sigaction(kEndSignals[i], &previous[i], nullptr);
    sigaction(SIGPIPE, &previousPipe, nullptr);
    gChildRunning = 0;
  }

  void EnterRaw() {
    if (!isTty || raw) return;
    gTtyFd = inFd;
    gSavedMode = original;
    gHaveSavedMode = 1;
    struct termios mode = original;
    cfmakeraw(&mode);
    mode.c_cc[VMIN] = 1;
    mode.c_cc[VTIME] = 0;
    if (tcsetattr(inFd, TCSANOW, &mode) == 0) raw = true;
  }

  void LeaveRaw() {
    if (!raw) return;
    tcsetattr(inFd, TCSADRAIN, &original);
    raw = false;
    gHaveSavedMode = 0;
  }

  void WriteAll(std::string_view bytes) {
    auto deadline = std::chrono::steady_clock::now() + line->StallBound();
    while (!bytes.empty() && !hungUp) {
      ssize_t n = writer.WriteBefore(bytes, deadline);
      if (n > 0) {
        const auto now = std::chrono::steady_clock::now();
        bytesSent += static_cast<std::uint64_t>(n);
        pace.Sent(static_cast<std::size_t>(n), now);
        bytes.remove_prefix(static_cast<std::size_t>(n));
        wroteAnything = true;
        deadline = now + line->StallBound();
      } else if (n < 0 && errno == EINTR) {
        if (gSignalled) hungUp = true;
      } else {
        // EPIPE, EIO, or the line taking nothing for the bound (a caller who
        // stopped reading): the caller is gone. Writes come from flushes that
        // may run during the exit steps, so the end is reported by the next read.
        hungUp = true;
      }
    }
  }

  void Send(ScreenState state) {  // a copy: it may be the held one
    held.reset();
    if (hungUp) return;
    std::string bytes = renderer.Render(state);
    if (!bytes.empty()) WriteAll(line->Wire(bytes));
  }

  // The line is about to be closed: an answer still on its way is waited
  // for (while its question is not given up on), so it does not reach the
  // host as keys.
  void AwaitAnswer() {
    using Clock = std::chrono::steady_clock;
    while (!hungUp && !endOfInput && !gSignalled && pace.PacedByAnswers() && pace.QuestionOut()) {
      const auto due = pace.AnswerDueIn(Clock::now());
      if (due.count() == 0) return;
      pollfd p{inFd, POLLIN, 0};
      const int ready = poll(&p, 1, static_cast<int>(due.count()));
      if (ready < 0 && errno == EINTR) continue;
      if (ready <= 0 || (p.revents & POLLNVAL)) return;
      ReadInput();
    }
  }

  // One read from the line into the decoder; false at the end of input.
  bool ReadInput() {
    std::string keys;
    ssize_t n = line->Read(keys);
    if (n > 0) {
      lastInput = std::chrono::steady_clock::now();
      for (char c : keys) decoder.Feed(static_cast<std::uint8_t>(c));
      TakeAnswers();
      return true;
    }
    if (n == 0 || (errno != EINTR && errno != EAGAIN)) {
      // End of input (EOF, EIO when the line dropped): what was typed
      // before it still counts, then the caller is gone.
      endOfInput = true;
      decoder.TimeoutElapsed();
      return false;
    }
    return true;
  }

  bool InputWaiting() const {
    pollfd p{inFd, POLLIN, 0};
    return poll(&p, 1, 0) > 0 && (p.revents & (POLLIN | POLLHUP | POLLERR));
  }

  // Before a key wait: the picture goes out once the line can have sent the
  // last one, and on a slow line a long one goes in parts, so that the keys
  // typed meanwhile go out with it as one difference. A fast or unknown line
  // gets it at once, whole.
  void SendWhenLineFree(const ScreenState& state) {
    held = state;
    SendHeldIfLineFree();
  }

  void SendHeldIfLineFree() {
    // The first picture waits for nothing: what is on the line is no picture.
    while (held && !hungUp && (!renderer.Known() || pace.BusyFor(std::chrono::steady_clock::now()).count() == 0)) {
      bool drewAll = false;
      std::string bytes = renderer.RenderPart(*held, pace.SliceBytes(), &drewAll);
      if (!bytes.empty()) WriteWithQuestion(bytes);
      if (drewAll || renderer.Shows(*held)) held.reset();
    }
    if (hungUp) held.reset();
  }

  void FlushHeld() {
    if (held) Send(*held);
  }

  // How long the key wait may sleep before the held picture or the waiting
  // work is due; -1: for ever.
  int PendingWorkMs() {
    const auto now = std::chrono::steady_clock::now();
    int wait = -1;
    if (held) wait = static_cast<int>(std::max<long long>(1, pace.BusyFor(now).count()));
    if (later) {
      const auto left = std::chrono::ceil<std::chrono::milliseconds>(laterAt - now).count();
      const int laterMs = static_cast<int>(std::max<long long>(0, left));
      wait = wait < 0 ? laterMs : std::min(wait, laterMs);
    }
    return wait;
  }

  // The waiting work runs once its time has come and no picture is waiting.
  void RunLaterIfDue() {
    if (!held && std::chrono::steady_clock::now() >= laterAt) RunLaterNow();
  }

  void RunLaterNow() {
    if (!later) return;
    auto task = std::exchange(later, nullptr);
    task();
  }

  // The quiet time left before what the decoder holds is all there is. Bytes
  // already waiting on the line are no quiet, however long the door took to
  // come back for them.
  int QuietLeftMs() const {
    auto quiet = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - lastInput);
    const int needed = decoder.AnswerPending() ? kAnswerQuietMs : kEscapeQuietMs;
    const int left = std::max(0, needed - static_cast<int>(quiet.count()));
    return left == 0 && InputWaiting() ? 1 : left;
  }

  std::optional<std::uint8_t> NextByte(int timeoutMs) {
    using Clock = std::chrono::steady_clock;
    const bool forever = timeoutMs < 0;
    const auto deadline = Clock::now() + std::chrono::milliseconds(forever ? 0 : timeoutMs);
    for (;;) {
      if (auto key = decoder.Next()) return key;
      if (gSignalled || hungUp || endOfInput) Halt(1);
      if (decoder.Pending() && QuietLeftMs() == 0) {
        decoder.TimeoutElapsed();
        continue;
      }
      int wait = -1;
      if (!forever) {
        auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
        wait = static_cast<int>(std::max<long long>(0, left));
      }
      if (decoder.Pending()) wait = wait < 0 ? QuietLeftMs() : std::min(wait, QuietLeftMs());
      SendHeldIfLineFree();
      AskWhereIfDue();  // after a picture another wait sent at once
      RunLaterIfDue();
      if (int work = PendingWorkMs(); work >= 0) wait = wait < 0 ? work : std::min(wait, work);
      pollfd p{inFd, POLLIN, 0};
      int ready = poll(&p, 1, wait);
      if (ready < 0) {
        if (errno == EINTR) continue;
        Halt(1);
      }
      if (ready == 0) {
        if (decoder.Pending() && QuietLeftMs() == 0) continue;
        if (!forever && Clock::now() >= deadline) return std::nullopt;
        continue;
      }
      if (p.revents & POLLNVAL) Halt(1);
      ReadInput();
    }
  }
};

Terminal::Terminal(int inFd, int outFd, const TerminalSettings& settings)
    : Terminal(std::make_unique<StdioLine>(inFd, outFd, settings.term), settings) {}

Terminal::Terminal(std::unique_ptr<CallerLine> line, const TerminalSettings& settings)
    : impl_(std::make_unique<Impl>(std::move(line), settings)) {
  gSignalled = 0;
  impl_->InstallHandlers();
  impl_->EnterRaw();
  impl_->AskTerminal();
}

Terminal::~Terminal() {
  impl_->FlushHeld();
  impl_->RunLaterNow();
  if (impl_->wroteAnything) impl_->WriteAll(impl_->line->Wire("\x1b[0m"));  // leave the caller's colours as we found them
  impl_->AwaitAnswer();  // not for whoever reads the line after us
  impl_->LeaveRaw();
  impl_->RestoreHandlers();
}

std::optional<std::uint8_t> Terminal::NextByte(int timeoutMs) { return impl_->NextByte(timeoutMs); }

void Terminal::Present(const ScreenState& state) { impl_->Send(state); }

void Terminal::PresentBeforeKeyWait(const ScreenState& state) { impl_->SendWhenLineFree(state); }

void Terminal::Later(std::function<void()> task, int afterMs) {
  impl_->later = std::move(task);
  impl_->laterAt = std::chrono::steady_clock::now() + std::chrono::milliseconds(afterMs);
}

void Terminal::SetLineSpeed(long bitsPerSecond) { impl_->pace.SetBitsPerSecond(bitsPerSecond); }

TerminalCaps Terminal::Caps() const { return impl_->caps; }

void Terminal::Invalidate() { impl_->renderer.Invalidate(); }

void Terminal::Suspend() {
  impl_->FlushHeld();
  // Not waited for: a transfer's receiver may already own the far end and
  // take the question itself, and what it sends meanwhile is the child's
  // input, never keys. A stray answer the child leaves is no key either.
  impl_->pace.Abandon();
  impl_->RunLaterNow();
  // A child on a line of its own, which the line relays, leaves the caller's
  // terminal in our raw mode; one that shares it gets it as we found it.
  if (impl_->line->ChildLine() < 0) impl_->LeaveRaw();
  impl_->HandlersForChild(true);
}

void Terminal::Resume() {
  impl_->line->EndChildLine();
  impl_->HandlersForChild(false);
  impl_->EnterRaw();
  impl_->renderer.Invalidate();
}

int Terminal::ChildLine() { return impl_->line->ChildLine(); }

int Terminal::ChildOutput() { return impl_->line->ChildOutput(); }

bool Terminal::RelayChildLine(int timeoutMs) {
  if (gSignalled) return false;
  // A line that went during the child's run (closed, or taking nothing for
  // its bound) ends the door at its next key wait, whatever its caller does.
  if (!impl_->line->RelayChildLine(timeoutMs)) impl_->hungUp = true;
  return !impl_->hungUp;
}

std::optional<std::chrono::steady_clock::time_point> Terminal::LastChildByte() const {
  return impl_->line->LastChildByte();
}

bool Terminal::EightBitClean() const { return impl_->line->EightBitClean(); }

Charset Terminal::charset() const { return impl_->charset; }

std::uint64_t Terminal::BytesSent() const { return impl_->bytesSent; }

}  // namespace dialdex::platform
