// Pictures paced to a slow line: a caller whose line takes 2400 bps presses
// Next ten times, 150 ms apart, on a pty and on a socket. The door must show
// the last page exactly (read back through libvterm) and send far less than
// painting every page would, the keys all arriving.
#include <poll.h>
#include <pty.h>
#include <sys/socket.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>
#include <vterm.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <random>
#include <string>
#include <thread>

#include "platform/terminal/renderer.h"
#include "platform/terminal/terminal.h"

using namespace dialdex::platform;
using Clock = std::chrono::steady_clock;

namespace {

constexpr int kPresses = 10;
constexpr auto kBetweenPresses = std::chrono::milliseconds(150);
constexpr double kLineBytesPerSecond = 2400 / 10.0;

// A page of a list: ten rows of text that differ from page to page, and the
// page number.
ScreenState Page(int n) {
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
// bps: it reads no faster than that, and shows what it has read.
class SlowCaller {
 public:
  explicit SlowCaller(int fd) : fd_(fd), vt_(vterm_new(kScreenRows, kScreenColumns), vterm_free) {
    screen_ = vterm_obtain_screen(vt_.get());
    vterm_screen_reset(screen_, 1);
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
      const double allowed = std::chrono::duration<double>(Clock::now() - start).count() * kLineBytesPerSecond - taken;
      if (allowed < 1) {
        std::this_thread::sleep_for(std::chrono::duration<double>((1 - allowed) / kLineBytesPerSecond));
        continue;
      }
      pollfd p{fd_, POLLIN, 0};
      if (poll(&p, 1, 10) <= 0 || !(p.revents & POLLIN)) {
        taken = std::max(taken, std::chrono::duration<double>(Clock::now() - start).count() * kLineBytesPerSecond - 1);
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
std::size_t EveryPageBytes() {
  Renderer r(Charset::kCp437);
  r.Render(Page(1));
  std::size_t bytes = 0;
  for (int n = 2; n <= kPresses + 1; ++n) bytes += r.Render(Page(n)).size();
  return bytes;
}

struct Line {
  const char* name;
  int doorFd, callerFd;  // the door's end, and the caller's
};

// The door's side: page 1, then a page further at each 'n', until 'q'.
void RunPaced(Line line) {
  setenv("DIALDEX_CHARSET", "cp437", 1);
  setenv("DIALDEX_TERMINAL_PROBE", "off", 1);
  SlowCaller caller(line.callerFd);
  Terminal terminal(line.doorFd, line.doorFd);
  terminal.SetLineSpeed(2400);
  terminal.PresentBeforeKeyWait(Page(1));
  std::uint64_t beforeKeys = 0;
  Clock::time_point lastKey{};
  std::thread typist([&] {
    ASSERT_TRUE(caller.WaitToShow(Page(1), std::chrono::seconds(20)));
    beforeKeys = terminal.BytesSent();  // read only once the door sits in its key wait
    for (int i = 0; i < kPresses; ++i) {
      if (i > 0) std::this_thread::sleep_for(kBetweenPresses);  // the caller's own pace
      ASSERT_EQ(write(line.callerFd, "n", 1), 1);
      lastKey = Clock::now();
    }
    const auto shown = caller.WaitToShow(Page(kPresses + 1), std::chrono::seconds(30));
    EXPECT_TRUE(shown) << line.name << "\n" << caller.Differences(Page(kPresses + 1));
    if (shown) {
      std::printf("%s: page %d shown %.2f s after the last key\n", line.name, kPresses + 1,
                  std::chrono::duration<double>(*shown - lastKey).count());
    }
    ASSERT_EQ(write(line.callerFd, "q", 1), 1);
  });
  int page = 1;
  for (;;) {
    const auto key = terminal.NextByte(-1);
    if (key == 'q') break;
    if (key == 'n') terminal.PresentBeforeKeyWait(Page(++page));
  }
  typist.join();
  EXPECT_EQ(page, kPresses + 1) << "every key arrived";
  const double share = static_cast<double>(terminal.BytesSent() - beforeKeys) / static_cast<double>(EveryPageBytes());
  std::printf("%s: %llu bytes for the presses, %.2f of painting every page\n", line.name,
              static_cast<unsigned long long>(terminal.BytesSent() - beforeKeys), share);
  EXPECT_LE(share, 0.30) << line.name;
  unsetenv("DIALDEX_CHARSET");
  unsetenv("DIALDEX_TERMINAL_PROBE");
}

TEST(TerminalPacing, SlowPtyShowsTheLastPageAsOneDifference) {
  int master = -1, slave = -1;
  struct winsize size {};
  size.ws_row = kScreenRows;
  size.ws_col = kScreenColumns;
  ASSERT_EQ(openpty(&master, &slave, nullptr, nullptr, &size), 0);
  RunPaced(Line{"pty", slave, master});
  close(master);
  close(slave);
}

TEST(TerminalPacing, SlowSocketShowsTheLastPageAsOneDifference) {
  int pair[2];
  ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, pair), 0);
  RunPaced(Line{"socket", pair[0], pair[1]});
  close(pair[0]);
  close(pair[1]);
}

}  // namespace
