#include "platform/terminal/terminal.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/pc/halt.h"
#include "platform/terminal/key_decoder.h"
#include "platform/terminal/output_queue.h"
#include "platform/terminal/renderer.h"

namespace dialdex::platform {
namespace {

// How long the line must be quiet before a lone ESC counts as the Escape key:
// long enough that a sequence split by the network is not torn apart.
constexpr int kEscapeQuietMs = 150;

// A picture held back while the line is still sending goes out when the
// queue has drained, looked at this often, or after the bound at the latest.
constexpr int kQueueCheckMs = 10;
constexpr auto kHoldBound = std::chrono::milliseconds(300);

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
  std::optional<ScreenState> held;  // the picture waiting for the line to drain
  std::chrono::steady_clock::time_point heldSince;
  struct sigaction previous[3] {};
  struct sigaction previousPipe {};
  bool savedPrevious = false;  // the dispositions found at start, put back at the end

  explicit Impl(std::unique_ptr<CallerLine> callerLine)
      : line(std::move(callerLine)),
        inFd(line->InputFd()),
        outFd(line->OutputFd()),
        charset(CharsetFromEnvironment(line->TerminalType())),
        renderer(charset),
        decoder(charset) {
    isTty = isatty(inFd) == 1 && tcgetattr(inFd, &original) == 0;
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
    while (!bytes.empty() && !hungUp) {
      ssize_t n = ::write(outFd, bytes.data(), bytes.size());
      if (n > 0) {
        bytesSent += static_cast<std::uint64_t>(n);
        bytes.remove_prefix(static_cast<std::size_t>(n));
        wroteAnything = true;
      } else if (n < 0 && errno == EINTR) {
        if (gSignalled) hungUp = true;
      } else if (n < 0 && errno == EAGAIN) {
        pollfd p{outFd, POLLOUT, 0};
        poll(&p, 1, 1000);
      } else {
        // EPIPE, EIO: the caller is gone. Writes come from flushes that may
        // run during the exit steps, so the end is reported by the next read.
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

  // Before a key wait, on a line still sending: keep the picture, so that the
  // next one (the keys typed meanwhile) goes out with it as one difference.
  // An idle line gets it at once.
  void SendUnlessBusy(const ScreenState& state) {
    const auto now = std::chrono::steady_clock::now();
    if (!hungUp && QueuedOutputBytes(outFd) > 0) {
      if (!held) heldSince = now;
      if (now - heldSince < kHoldBound) {
        held = state;
        return;
      }
    }
    Send(state);
  }

  void SendHeldWhenDrained() {
    if (!held) return;
    if (QueuedOutputBytes(outFd) == 0 || std::chrono::steady_clock::now() - heldSince >= kHoldBound) Send(*held);
  }

  int QuietLeftMs() const {
    auto quiet = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - lastInput);
    return std::max(0, kEscapeQuietMs - static_cast<int>(quiet.count()));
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
      SendHeldWhenDrained();
      if (held) wait = wait < 0 ? kQueueCheckMs : std::min(wait, kQueueCheckMs);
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
      std::string keys;
      ssize_t n = line->Read(keys);
      if (n > 0) {
        lastInput = Clock::now();
        for (char c : keys) decoder.Feed(static_cast<std::uint8_t>(c));
      } else if (n == 0 || (errno != EINTR && errno != EAGAIN)) {
        // End of input (EOF, EIO when the line dropped): what was typed
        // before it still counts, then the caller is gone.
        endOfInput = true;
        decoder.TimeoutElapsed();
      }
    }
  }
};

Terminal::Terminal(int inFd, int outFd) : Terminal(std::make_unique<StdioLine>(inFd, outFd)) {}

Terminal::Terminal(std::unique_ptr<CallerLine> line) : impl_(std::make_unique<Impl>(std::move(line))) {
  gSignalled = 0;
  impl_->InstallHandlers();
  impl_->EnterRaw();
}

Terminal::~Terminal() {
  if (impl_->held) impl_->Send(*impl_->held);
  if (impl_->wroteAnything) impl_->WriteAll(impl_->line->Wire("\x1b[0m"));  // leave the caller's colours as we found them
  impl_->LeaveRaw();
  impl_->RestoreHandlers();
}

std::optional<std::uint8_t> Terminal::NextByte(int timeoutMs) { return impl_->NextByte(timeoutMs); }

void Terminal::Present(const ScreenState& state) { impl_->Send(state); }

void Terminal::PresentBeforeKeyWait(const ScreenState& state) { impl_->SendUnlessBusy(state); }

void Terminal::Invalidate() { impl_->renderer.Invalidate(); }

void Terminal::Suspend() {
  if (impl_->held) impl_->Send(*impl_->held);
  impl_->LeaveRaw();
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
  return impl_->line->RelayChildLine(timeoutMs);
}

Charset Terminal::charset() const { return impl_->charset; }

std::uint64_t Terminal::BytesSent() const { return impl_->bytesSent; }

}  // namespace dialdex::platform
