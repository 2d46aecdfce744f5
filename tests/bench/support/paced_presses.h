#pragma once
// A caller on a slow line presses Next ten times, 150 ms apart, on a pty or
// a socket, and reads the line no faster than its speed through libvterm:
// whether the door then shows the last page exactly, how long after the last
// key, and what it sent against painting every page. The line's speed is
// given to the door, or not; where it is not, the caller's terminal answers
// "where is the cursor" once it has read what came before the question, or
// never answers at all.
#include <poll.h>
#include <pty.h>
#include <sys/socket.h>
#include <termios.h>
#include <unistd.h>
#include <vterm.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <optional>
#include <random>
#include <string>
#include <thread>

#include "platform/terminal/renderer.h"
#include "platform/terminal/terminal.h"

namespace dialdex::bench {

using platform::Cell;
using platform::Charset;
using platform::kScreenColumns;
using platform::kScreenRows;
using platform::Renderer;
using platform::ScreenState;
using platform::Terminal;
using Clock = std::chrono::steady_clock;


inline constexpr int kPresses = 10;

// What the door is told of the line, and what the caller's terminal answers.
enum class Told { kSpeed, kNothingTerminalAnswers, kNothingTerminalSilent };
inline constexpr auto kBetweenPresses = std::chrono::milliseconds(150);

// A page of a list: ten rows of text that differ from page to page, and the
// page number.
inline ScreenState Page(int n) {
  ScreenState s;
  std::mt19937 rng(static_cast<unsigned>(n));
  std::uniform_int_distribution<int> letter('a', 'z');
  for (int row = 8; row < 18; ++row)
    for (int c = 5; c <= 74; ++c) s.grid.At(c, row) = Cell{static_cast<std::uint8_t>(letter(rng)), 0x0F};
  const std::string label = "Page " + std::to_string(n);
  for (std::size_t i = 0; i < label.size(); ++i) s.grid.At(static_cast<int>(i) + 2, 20) = Cell{static_cast<std::uint8_t>(label[i]), 0x0E};
  s.cursorColumn = 10;
  s.cursorRow = 23;
  return s;
}

// The caller's terminal at the far end of a line that takes bytes at 2400
// bps (or whatever speed): it reads no faster than that, and shows what it
// has read.
class SlowCaller {
 public:
  SlowCaller(int fd, double bytesPerSecond, bool answersWhere = false)
      : fd_(fd), rate_(bytesPerSecond), vt_(vterm_new(kScreenRows, kScreenColumns), vterm_free) {
    screen_ = vterm_obtain_screen(vt_.get());
    vterm_screen_reset(screen_, 1);
    // libvterm answers the questions as it reads them, so after the bytes
    // before them; only the cursor reports go back.
    if (answersWhere) vterm_output_set_callback(vt_.get(), &SlowCaller::Answer, this);
    reader_ = std::thread([this] { Drain(); });
  }
  ~SlowCaller() {
    stop_ = true;
    reader_.join();
  }

  // Waits until the terminal shows `page`, for at most `timeout`; when it
  // first did.
  std::optional<Clock::time_point> WaitToShow(const ScreenState& page, std::chrono::seconds timeout) {
    std::unique_lock lock(mutex_);
    if (!changed_.wait_for(lock, timeout, [&] { return Shows(page); })) return std::nullopt;
    return shownAt_;
  }

  std::string Differences(const ScreenState& page) {
    std::lock_guard lock(mutex_);
    std::string out;
    for (int r = 1; r <= kScreenRows; ++r)
      for (int c = 1; c <= kScreenColumns; ++c)
        if (Glyph(c, r) != page.grid.At(c, r).ch && out.size() < 400)
          out += std::to_string(c) + "," + std::to_string(r) + " shows " + static_cast<char>(Glyph(c, r)) + "\n";
    return out;
  }

 private:
  // Takes what the line lets through, as a 2400 bps line would: the line's
  // own clock sets when the next byte may come.
  void Drain() {
    const auto start = Clock::now();
    double taken = 0;
    while (!stop_) {
      const double allowed = std::chrono::duration<double>(Clock::now() - start).count() * rate_ - taken;
      if (allowed < 1) {
        std::this_thread::sleep_for(std::chrono::duration<double>((1 - allowed) / rate_));
        continue;
      }
      pollfd p{fd_, POLLIN, 0};
      if (poll(&p, 1, 10) <= 0 || !(p.revents & POLLIN)) {
        taken = std::max(taken, std::chrono::duration<double>(Clock::now() - start).count() * rate_ - 1);
        continue;  // an idle line saves nothing up
      }
      char buffer[256];
      const ssize_t n = read(fd_, buffer, std::min(sizeof buffer, static_cast<std::size_t>(allowed)));
      if (n <= 0) continue;
      taken += static_cast<double>(n);
      std::lock_guard lock(mutex_);
      vterm_input_write(vt_.get(), buffer, static_cast<std::size_t>(n));
      lastRead_ = Clock::now();
      changed_.notify_all();
    }
  }

  static void Answer(const char* bytes, std::size_t length, void* self) {
    if (length == 0 || bytes[length - 1] != 'R') return;
    (void)!write(static_cast<SlowCaller*>(self)->fd_, bytes, length);
  }

  std::uint32_t Glyph(int column, int row) const {
    VTermScreenCell cell{};
    vterm_screen_get_cell(screen_, VTermPos{row - 1, column - 1}, &cell);
    return cell.chars[0] ? cell.chars[0] : ' ';
  }

  bool Shows(const ScreenState& page) {
    for (int r = 1; r <= kScreenRows; ++r)
      for (int c = 1; c <= kScreenColumns; ++c)
        if (Glyph(c, r) != page.grid.At(c, r).ch) return false;
    VTermPos pos{};
    vterm_state_get_cursorpos(vterm_obtain_state(vt_.get()), &pos);
    if (pos.col + 1 != page.cursorColumn || pos.row + 1 != page.cursorRow) return false;
    shownAt_ = lastRead_;
    return true;
  }

  int fd_;
  double rate_;  // bytes a second
  std::unique_ptr<VTerm, void (*)(VTerm*)> vt_;
  VTermScreen* screen_;
  std::mutex mutex_;
  std::condition_variable changed_;
  Clock::time_point lastRead_{}, shownAt_{};
  std::atomic<bool> stop_{false};
  std::thread reader_;
};

// What painting every page as it comes costs: the difference from each page
// to the next.
inline std::size_t EveryPageBytes() {
  Renderer r(Charset::kCp437);
  r.Render(Page(1));
  std::size_t bytes = 0;
  for (int n = 2; n <= kPresses + 1; ++n) bytes += r.Render(Page(n)).size();
  return bytes;
}

// One page change, as the renderer sends it: at the line's rate, the least
// time after which the last page can show.
inline std::size_t OnePageChangeBytes() {
  Renderer r(Charset::kCp437);
  r.Render(Page(kPresses));
  return r.Render(Page(kPresses + 1)).size();
}

struct Line {
  const char* name;
  int doorFd, callerFd;  // the door's end, and the caller's
};

// What a run of presses came to.
struct PacedPresses {
  bool lastPageShown = false;
  int pagesReached = 0;        // the door's count: every key arrived
  double share = 0;            // bytes sent for the presses / painting every page
  double secondsAfterLastKey = 0;
  std::string differences;     // where the caller's screen is not the last page
};

// The door's side on `line`: page 1, then a page further at each 'n', until
// 'q'; the caller presses Next kPresses times, kBetweenPresses apart, once
// page 1 has come, and reads the line at `bps`.
inline PacedPresses RunPresses(Line line, long bps, Told told = Told::kSpeed) {
  platform::TerminalSettings settings;
  settings.charset = "cp437";
  // The terminal is asked only where nothing else tells the pace.
  if (told == Told::kSpeed) settings.probe = "off";
  PacedPresses result;
  SlowCaller caller(line.callerFd, static_cast<double>(bps) / 10.0, told == Told::kNothingTerminalAnswers);
  Terminal terminal(line.doorFd, line.doorFd, settings);
  if (told == Told::kSpeed) terminal.SetLineSpeed(bps);
  terminal.PresentBeforeKeyWait(Page(1));
  std::uint64_t beforeKeys = 0;
  std::thread typist([&] {
    Clock::time_point lastKey{};
    if (caller.WaitToShow(Page(1), std::chrono::seconds(30))) {
      for (int i = 0; i < kPresses; ++i) {
        if (i > 0) std::this_thread::sleep_for(kBetweenPresses);  // the caller's own pace
        if (write(line.callerFd, "n", 1) != 1) break;
        lastKey = Clock::now();
      }
      if (const auto shown = caller.WaitToShow(Page(kPresses + 1), std::chrono::seconds(60))) {
        result.lastPageShown = true;
        result.secondsAfterLastKey = std::chrono::duration<double>(*shown - lastKey).count();
      } else {
        result.differences = caller.Differences(Page(kPresses + 1));
      }
    }
    (void)!write(line.callerFd, "q", 1);
  });
  int page = 1;
  for (;;) {
    const auto key = terminal.NextByte(-1);
    if (key == 'q') break;
    if (key != 'n') continue;
    if (page == 1) beforeKeys = terminal.BytesSent();
    terminal.PresentBeforeKeyWait(Page(++page));
  }
  typist.join();
  result.pagesReached = page;
  result.share = static_cast<double>(terminal.BytesSent() - beforeKeys) / static_cast<double>(EveryPageBytes());
  return result;
}

// The two lines: a pty (the kernel tells nothing of its queue) and a socket.
struct PtyLine {
  PtyLine() {
    struct winsize size {};
    size.ws_row = platform::kScreenRows;
    size.ws_col = platform::kScreenColumns;
    if (openpty(&master, &slave, nullptr, nullptr, &size) != 0) master = slave = -1;
  }
  ~PtyLine() {
    close(master);
    close(slave);
  }
  Line Ends() const { return Line{"pty", slave, master}; }
  int master = -1, slave = -1;
};

struct SocketLine {
  SocketLine() {
    if (socketpair(AF_UNIX, SOCK_STREAM, 0, pair) != 0) pair[0] = pair[1] = -1;
  }
  ~SocketLine() {
    close(pair[0]);
    close(pair[1]);
  }
  Line Ends() const { return Line{"socket", pair[0], pair[1]}; }
  int pair[2] = {-1, -1};
};

}  // namespace dialdex::bench
