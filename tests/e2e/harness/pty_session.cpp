/*
 * Runs a program on a pseudo-terminal and keeps the screen it draws, so a test can send keys and
 * look at rows, cells and the cursor. Pump is where output is read: it hands the bytes to Feed,
 * which stores them and passes them to libvterm, and then it checks whether the child has ended.
 * The waits call Pump until their condition holds, the output ends or the time is up, and Send
 * calls it while the pty is full; between such calls the screen stands still. The free functions
 * at the end deal with CP437 text, files and a script that starts the test clock.
 */
#include "e2e/harness/pty_session.h"

#include <sys/stat.h>

#include <filesystem>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vterm.h>

#include <cerrno>
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <sstream>
#include <stdexcept>

extern char** environ;

namespace dialdex::e2e {
namespace {

// Given both to the pty and to libvterm. The two must agree, or the program would lay out its
// lines for a screen other than the one kept here.
constexpr int kRows = 25;
constexpr int kColumns = 80;

using Clock = std::chrono::steady_clock;

// Not below 0, because poll takes a negative timeout as waiting for ever.
int MsUntil(Clock::time_point deadline) {
  auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
  return left < 0 ? 0 : static_cast<int>(left);
}

// One to four bytes, by the size of cp. U+2588 takes the three-byte form: 0xE0 with 2, 0x80 with
// 0x16 and 0x80 with 0x08, which is E2 96 88.
void AppendUtf8(std::string& out, std::uint32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

// ANSI colour order is red=1, blue=4; the PC palette has them the other way.
int PcFromAnsi(int index) {
  // Bits 0 and 2 change places, while green and the brightness bit stay. Bright blue is 12 in ANSI
  // order: its low part 4 becomes 1, and with the 8 put back the result is 9.
  int low = index & 7;
  int pc = ((low & 1) << 2) | (low & 2) | ((low & 4) >> 2);
  return pc | (index & 8);
}

// For a true-colour cell (none of our programs send them): the nearest of
// the sixteen PC colours by a plain threshold per channel.
int PcFromRgb(const VTermColor& c) {
  // A channel above 0x40 sets its colour bit, and one above 0xC0 brightens the whole colour. Red
  // FF, green 80, blue 00 gives 4 + 2 + 8 = 14.
  int r = c.rgb.red, g = c.rgb.green, b = c.rgb.blue;
  int hi = (r > 0xC0 || g > 0xC0 || b > 0xC0) ? 8 : 0;
  int pc = (b > 0x40 ? 1 : 0) | (g > 0x40 ? 2 : 0) | (r > 0x40 ? 4 : 0);
  return pc | hi;
}

// Every CP437 byte as the glyph a PC shows for it; 0x00 shows as a blank.
constexpr std::uint16_t kCp437[256] = {
    0x0020, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022,
    0x25D8, 0x25CB, 0x25D9, 0x2642, 0x2640, 0x266A, 0x266B, 0x263C,
    0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7, 0x25AC, 0x21A8,
    0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC,
    0x0020, 0x0021, 0x0022, 0x0023, 0x0024, 0x0025, 0x0026, 0x0027,
    0x0028, 0x0029, 0x002A, 0x002B, 0x002C, 0x002D, 0x002E, 0x002F,
    0x0030, 0x0031, 0x0032, 0x0033, 0x0034, 0x0035, 0x0036, 0x0037,
    0x0038, 0x0039, 0x003A, 0x003B, 0x003C, 0x003D, 0x003E, 0x003F,
    0x0040, 0x0041, 0x0042, 0x0043, 0x0044, 0x0045, 0x0046, 0x0047,
    0x0048, 0x0049, 0x004A, 0x004B, 0x004C, 0x004D, 0x004E, 0x004F,
    0x0050, 0x0051, 0x0052, 0x0053, 0x0054, 0x0055, 0x0056, 0x0057,
    0x0058, 0x0059, 0x005A, 0x005B, 0x005C, 0x005D, 0x005E, 0x005F,
    0x0060, 0x0061, 0x0062, 0x0063, 0x0064, 0x0065, 0x0066, 0x0067,
    0x0068, 0x0069, 0x006A, 0x006B, 0x006C, 0x006D, 0x006E, 0x006F,
    0x0070, 0x0071, 0x0072, 0x0073, 0x0074, 0x0075, 0x0076, 0x0077,
    0x0078, 0x0079, 0x007A, 0x007B, 0x007C, 0x007D, 0x007E, 0x2302,
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7,
    0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,
    0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192,
    0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA,
    0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556,
    0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510,
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567,
    0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B,
    0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4,
    0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229,
    0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248,
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,
};

}  // namespace

// The screen and the state belong to the VTerm they were obtained from and go with it in
// vterm_free, so they are not freed separately.
struct PtySession::Vt {
  VTerm* vt = nullptr;
  VTermScreen* screen = nullptr;
  VTermState* state = nullptr;
};

namespace {

// Answers the program's terminal queries (cursor position reports and the
// like) the way a real terminal would.
void OnVtOutput(const char* bytes, size_t len, void* user) {
  // user is the address of master_ and not a copy of its value, so once HangUp has set it to -1
  // replies are dropped and cannot go to a closed descriptor.
  int fd = *static_cast<int*>(user);
  while (fd >= 0 && len > 0) {
    ssize_t n = ::write(fd, bytes, len);
    if (n > 0) {
      bytes += n;
      len -= static_cast<size_t>(n);
    } else if (n < 0 && errno == EINTR) {
      continue;
    } else if (n < 0 && errno == EAGAIN) {
      // The master is non-blocking, so a full pty shows up as EAGAIN; wait for room and try the
      // rest again.
      pollfd p{fd, POLLOUT, 0};
      ::poll(&p, 1, 1000);
    } else {
      break;
    }
  }
}

}  // namespace

// Forks the program onto a new pty and sets up the screen its output is fed to. Only a failed
// forkpty throws; a directory that cannot be entered shows later as exit code 126, and a program
// that cannot be executed as 127.
PtySession::PtySession(const LaunchOptions& options) : crBeforeEveryLf_(options.crBeforeEveryLf) {
  // Everything the child needs is built before fork: after it, only
  // async-signal-safe calls.
  std::vector<std::string> argvStore;
  argvStore.push_back(options.program);
  for (const auto& a : options.args) argvStore.push_back(a);
  std::vector<char*> argv;
  for (auto& a : argvStore) argv.push_back(a.data());
  argv.push_back(nullptr);

  std::vector<std::pair<std::string, std::string>> vars;
  for (char** e = environ; e && *e; ++e) {
    std::string s = *e;
    auto eq = s.find('=');
    if (eq == std::string::npos) continue;
    vars.emplace_back(s.substr(0, eq), s.substr(eq + 1));
  }
  // Replaces a variable that is there and appends one that is not, so the later call wins:
  // options.env is applied last and can override the defaults set here.
  auto set = [&vars](const std::string& key, const std::string& value) {
    for (auto& kv : vars) {
      if (kv.first == key) {
        kv.second = value;
        return;
      }
    }
    vars.emplace_back(key, value);
  };
  set("DIALDEX_CHARSET", "utf8");
  set("TERM", "xterm");
  set("LANG", "C.UTF-8");
  // Nothing is between the door and the test's side of the pty.
  set("DIALDEX_CLEAN_LINE", "yes");
  for (const auto& kv : options.env) set(kv.first, kv.second);
  std::vector<std::string> envStore;
  for (const auto& kv : vars) envStore.push_back(kv.first + "=" + kv.second);
  std::vector<char*> envp;
  for (auto& s : envStore) envp.push_back(s.data());
  envp.push_back(nullptr);

  winsize ws{};
  ws.ws_row = kRows;
  ws.ws_col = kColumns;
  int master = -1;
  pid_t pid = ::forkpty(&master, nullptr, nullptr, &ws);
  if (pid < 0) throw std::runtime_error(std::string("forkpty: ") + std::strerror(errno));
  // Signals the test process ignores would stay ignored across execve, so the child puts these
  // back to their defaults. HangUp counts on SIGHUP reaching the program.
  if (pid == 0) {
    ::signal(SIGPIPE, SIG_DFL);
    ::signal(SIGHUP, SIG_DFL);
    ::signal(SIGINT, SIG_DFL);
    if (!options.cwd.empty() && ::chdir(options.cwd.c_str()) != 0) ::_exit(126);
    ::execve(argv[0], argv.data(), envp.data());
    ::_exit(127);
  }
  pid_ = pid;
  // Non-blocking lets Pump read until the pty is empty and lets Send notice a full one.
  // Close-on-exec keeps programs started later from holding this master open, which would stop
  // HangUp from hanging up the line.
  master_ = master;
  ::fcntl(master_, F_SETFL, ::fcntl(master_, F_GETFL) | O_NONBLOCK);
  ::fcntl(master_, F_SETFD, FD_CLOEXEC);
#ifdef SYS_pidfd_open
  // A pidfd turns readable when the child exits, so Pump can sleep on output and exit at once. If
  // the call fails the value is negative, and the waits ask in short slices instead.
  pidfd_ = static_cast<int>(::syscall(SYS_pidfd_open, pid_, 0));
  if (pidfd_ >= 0) ::fcntl(pidfd_, F_SETFD, FD_CLOEXEC);
#endif

  vt_ = new Vt;
  vt_->vt = vterm_new(kRows, kColumns);
  vterm_set_utf8(vt_->vt, 1);
  vt_->state = vterm_obtain_state(vt_->vt);
  vterm_state_set_bold_highbright(vt_->state, 1);
  vt_->screen = vterm_obtain_screen(vt_->vt);
  vterm_screen_reset(vt_->screen, 1);
  // libvterm keeps this address, so the session must stay where it is in memory for as long as the
  // terminal lives.
  vterm_output_set_callback(vt_->vt, OnVtOutput, &master_);
}

// A child not yet reaped is killed and waited for, so a test that stops early leaves neither a
// running program nor a zombie. After reaping, the pid may belong to another process and must not
// be signalled.
PtySession::~PtySession() {
  if (pid_ > 0 && !reaped_) {
    ::kill(pid_, SIGKILL);
    int st = 0;
    while (::waitpid(pid_, &st, 0) < 0 && errno == EINTR) {
    }
  }
  if (master_ >= 0) ::close(master_);
  if (pidfd_ >= 0) ::close(pidfd_);
  if (vt_) {
    vterm_free(vt_->vt);
    delete vt_;
  }
}

// output_ keeps the bytes as they came; the conversion touches only what the screen gets. A line
// feed alone would move down without going back to column 1. A pair that is already complete
// becomes CR CR LF, which leaves the cursor in the same place.
void PtySession::Feed(const char* bytes, size_t n) {
  output_.append(bytes, n);
  if (!crBeforeEveryLf_) {
    vterm_input_write(vt_->vt, bytes, n);
    return;
  }
  std::string converted;
  for (std::string_view rest(bytes, n); !rest.empty();) {
    const std::size_t lf = rest.find('\n');
    // With no line feed left, lf is npos and substr takes all that remains.
    converted += rest.substr(0, lf);
    if (lf == std::string_view::npos) break;
    converted += "\r\n";
    rest.remove_prefix(lf + 1);
  }
  vterm_input_write(vt_->vt, converted.data(), converted.size());
}

// Asks without blocking. A child's status can be collected only once, so it is kept in status_,
// and reaped_ stops any second waitpid.
bool PtySession::ReapIfExited() {
  if (reaped_) return true;
  int st = 0;
  pid_t r = ::waitpid(pid_, &st, WNOHANG);
  if (r == pid_) {
    reaped_ = true;
    status_ = st;
  }
  return reaped_;
}

// Sleeps up to timeoutMs until there is output or the child exits, then takes in all the output
// that is ready. The result tells whether more output may still come; true does not mean that any
// arrived.
bool PtySession::Pump(int timeoutMs) {
  pollfd fds[2];
  int count = 0;
  int masterSlot = -1;
  // Once the output has ended, poll would report the hang-up at once each time and turn every wait
  // into a busy loop, so the master is left out.
  if (master_ >= 0 && !eof_) {
    masterSlot = count;
    fds[count++] = pollfd{master_, POLLIN, 0};
  }
  // The pidfd of an ended child stays readable, so it too is left out after reaping.
  if (pidfd_ >= 0 && !reaped_) fds[count++] = pollfd{pidfd_, POLLIN, 0};
  if (count == 0) return false;
  // Without a pidfd the child's end is only seen by asking, so wake now and then.
  int wait = timeoutMs;
  if (pidfd_ < 0 && masterSlot < 0 && wait > 10) wait = 10;
  int n = ::poll(fds, static_cast<nfds_t>(count), wait);
  if (n < 0 && errno != EINTR) return false;
  if (masterSlot >= 0 && n > 0 && (fds[masterSlot].revents & (POLLIN | POLLHUP | POLLERR))) {
    char buf[4096];
    // Reads until the pty is empty. A hang-up can be reported while the last output is still
    // unread, so the end is taken from read and not from the poll event.
    for (;;) {
      ssize_t r = ::read(master_, buf, sizeof buf);
      if (r > 0) {
        Feed(buf, static_cast<size_t>(r));
        continue;
      }
      if (r < 0 && errno == EINTR) continue;
      if (r < 0 && errno == EAGAIN) break;
      eof_ = true;  // 0 or EIO: every slave descriptor is closed
      break;
    }
  }
  ReapIfExited();
  return master_ >= 0 && !eof_;
}

// Goes round again after a short write until all is sent. After a hang-up or a failed write the
// rest is dropped and the caller is not told; it shows in the wait that follows.
void PtySession::Send(std::string_view bytes) {
  while (master_ >= 0 && !bytes.empty()) {
    ssize_t n = ::write(master_, bytes.data(), bytes.size());
    if (n > 0) {
      bytes.remove_prefix(static_cast<size_t>(n));
    } else if (n < 0 && errno == EINTR) {
      continue;
    } else if (n < 0 && errno == EAGAIN) {
      // The program is not reading; keep taking its output so it cannot
      // block on a full pty while we wait for room.
      pollfd p{master_, POLLOUT, 0};
      ::poll(&p, 1, 50);
      Pump(0);
    } else {
      break;
    }
  }
}

// The condition is tried before the end of output and the deadline are looked at. Text in the
// program's last bytes therefore still counts, and a timeout of 0 gets one look at what has
// already arrived.
bool PtySession::WaitUntil(const std::function<bool()>& done, int timeoutMs) {
  auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
  Pump(0);
  for (;;) {
    if (done()) return true;
    if (master_ < 0 || eof_) return false;  // nothing more can arrive
    int left = MsUntil(deadline);
    if (left <= 0) return false;
    Pump(left);
  }
}

// Each row is searched by itself, so text that wraps onto the next row is not found.
bool PtySession::WaitForText(std::string_view utf8, int timeoutMs) {
  return WaitUntil(
      [&] {
        for (int row = 1; row <= kRows; ++row) {
          if (RowText(row).find(utf8) != std::string::npos) return true;
        }
        return false;
      },
      timeoutMs);
}

// Text already on the row passes at once. After Send, wait for wording the old screen did not have
// there, or the wait may end before the program has answered.
bool PtySession::WaitForRow(int row, std::string_view utf8, int timeoutMs) {
  return WaitUntil([&] { return RowText(row).find(utf8) != std::string::npos; }, timeoutMs);
}

// Trailing blanks are kept. Glyphs beyond ASCII take several bytes, so a position found in the
// result is a byte offset and not a column.
std::string PtySession::RowText(int row) {
  std::string out;
  if (row < 1 || row > kRows) return out;
  for (int col = 0; col < kColumns; ++col) {
    VTermScreenCell cell{};
    vterm_screen_get_cell(vt_->screen, VTermPos{row - 1, col}, &cell);
    if (cell.chars[0] == static_cast<std::uint32_t>(-1)) continue;  // right half of a wide glyph
    if (cell.chars[0] == 0) {
      out += ' ';
      continue;
    }
    // A cell can hold a base character with combining marks; the list ends at a zero or at the
    // array's full length.
    for (int i = 0; i < VTERM_MAX_CHARS_PER_CELL && cell.chars[i] != 0; ++i) AppendUtf8(out, cell.chars[i]);
  }
  return out;
}

// Takes the column first and counts both from 1, where libvterm counts from 0. A place off the
// screen reads as a blank in colour 7 on 0; an empty cell also reads as a blank, but keeps its own
// colours.
ScreenCell PtySession::Cell(int column, int row) {
  ScreenCell result{" ", 7, 0, false};
  if (column < 1 || column > kColumns || row < 1 || row > kRows) return result;
  VTermScreenCell cell{};
  vterm_screen_get_cell(vt_->screen, VTermPos{row - 1, column - 1}, &cell);
  if (cell.chars[0] != 0 && cell.chars[0] != static_cast<std::uint32_t>(-1)) {
    result.text.clear();
    for (int i = 0; i < VTERM_MAX_CHARS_PER_CELL && cell.chars[i] != 0; ++i) AppendUtf8(result.text, cell.chars[i]);
  }
  int fg = 7;
  // libvterm marks a default colour by a flag beside its indexed or RGB type, so this test has to
  // come before the one on the type.
  if (VTERM_COLOR_IS_DEFAULT_FG(&cell.fg)) {
    fg = 7;
  } else if (VTERM_COLOR_IS_INDEXED(&cell.fg)) {
    fg = PcFromAnsi(cell.fg.indexed.idx & 15);
  } else {
    fg = PcFromRgb(cell.fg);
  }
  // Bold may come as the attribute over a dark index, or already as 8-15.
  if (cell.attrs.bold) fg |= 8;
  int bg = 0;
  if (VTERM_COLOR_IS_DEFAULT_BG(&cell.bg)) {
    bg = 0;
  } else if (VTERM_COLOR_IS_INDEXED(&cell.bg)) {
    bg = PcFromAnsi(cell.bg.indexed.idx & 15);
  } else {
    bg = PcFromRgb(cell.bg);
  }
  result.fg = fg;
  result.bg = bg;
  result.blink = cell.attrs.blink != 0;
  return result;
}

// Counted from 1, to go with Cell.
int PtySession::CursorColumn() {
  VTermPos pos{};
  vterm_state_get_cursorpos(vt_->state, &pos);
  return pos.col + 1;
}

int PtySession::CursorRow() {
  VTermPos pos{};
  vterm_state_get_cursorpos(vt_->state, &pos);
  return pos.row + 1;
}

// Does not pump, so a failure message shows the screen as the last wait saw it. The bars make
// trailing blanks visible.
std::string PtySession::Dump() {
  std::ostringstream out;
  out << "cursor at column " << CursorColumn() << ", row " << CursorRow() << "\n";
  for (int row = 1; row <= kRows; ++row) {
    out << (row < 10 ? " " : "") << row << "|" << RowText(row) << "|\n";
  }
  return out.str();
}

// Gives the exit code, 128 plus the number of the signal that ended the child (137 for SIGKILL),
// or -1 when the time runs out first. The child is checked before the clock, so one that has
// already gone is reported even with a timeout of 0.
int PtySession::WaitExit(int timeoutMs) {
  auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
  for (;;) {
    if (ReapIfExited()) {
      // Take what it wrote before it went: the pty hands the last bytes to
      // the master side a moment after the child has exited, so read on until
      // the slave's end shows (EIO). A grandchild still holding the slave
      // would keep it open, hence the bound.
      auto drainUntil = std::min(deadline, Clock::now() + std::chrono::milliseconds(2000));
      while (master_ >= 0 && !eof_) {
        int drainLeft = MsUntil(drainUntil);
        if (drainLeft <= 0) break;
        Pump(drainLeft);
      }
      if (WIFEXITED(status_)) return WEXITSTATUS(status_);
      if (WIFSIGNALED(status_)) return 128 + WTERMSIG(status_);
      return -1;
    }
    int left = MsUntil(deadline);
    if (left <= 0) return -1;
    // With a pidfd, Pump still sleeps on the exit after the output has ended. Without one it would
    // return at once and this loop would spin.
    if (!Pump(left) && pidfd_ < 0) {
      // Output closed and no pidfd to wait on: ask in short slices.
      pollfd none{};
      ::poll(&none, 0, left < 10 ? left : 10);
    }
  }
}

// Closing the master hangs up the program's terminal. The child is not reaped here, so WaitExit
// can still collect its status, and the screen and output so far stay readable. The -1 stops later
// reads and writes and keeps the destructor from closing a number that may be in use again.
void PtySession::HangUp() {
  if (master_ >= 0) {
    ::close(master_);
    master_ = -1;
  }
}

pid_t PtySession::Pid() const { return pid_; }

std::string PtySession::Output() const { return output_; }

// char may be signed: without the cast, byte 0xDB would index entry -37 and not 219.
std::string Cp437ToUtf8(std::string_view cp437) {
  std::string out;
  out.reserve(cp437.size() * 2);
  for (char c : cp437) AppendUtf8(out, kCp437[static_cast<unsigned char>(c)]);
  return out;
}

// Throws on failure, so a mistake in the setup stops the test here and not at some later wait.
void WriteFile(const std::string& path, std::string_view bytes) {
  std::ofstream f(path, std::ios::binary | std::ios::trunc);
  if (!f) throw std::runtime_error("cannot create " + path);
  f.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!f) throw std::runtime_error("cannot write " + path);
}

// A file that is missing throws, so it cannot be mistaken for an empty one, which gives an empty
// string.
std::string ReadFile(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  if (!f) throw std::runtime_error("cannot open " + path);
  std::ostringstream s;
  s << f.rdbuf();
  return s.str();
}

// The last line counts even without a line feed: "a1\nb\na2" searched for "a" gives "a1" and "a2".
// A carriage return before the line feed stays in the line.
std::vector<std::string> LinesWith(const std::string& text, const std::string& part) {
  std::vector<std::string> found;
  std::size_t at = 0;
  while (at < text.size()) {
    std::size_t end = text.find('\n', at);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(at, end - at);
    if (line.find(part) != std::string::npos) found.push_back(std::move(line));
    at = end + 1;
  }
  return found;
}

// Writes a script that starts the test clock and returns the configuration line naming it.
// doorVariables goes in as shell text, NAME=value words ahead of exec. Because of exec the program
// takes over the shell's pid, so signals and the exit status are its own, and "$@" passes the
// door's arguments on unchanged.
std::string TestClockDoorSetting(const std::string& dir, long minuteMs, const std::string& doorVariables) {
  // Started by a link named dialdex, so the log names the program as it
  // names the door.
  const std::string named = dir + "/test-clock";
  std::error_code ec;
  std::filesystem::create_directories(named, ec);
  // create_symlink does not replace a link, so one left by an earlier call in the same dir has to
  // go first.
  std::filesystem::remove(named + "/dialdex", ec);
  std::filesystem::create_symlink(DIALDEX_BIN_DIR "/dialdex-test-clock", named + "/dialdex", ec);
  const std::string script = dir + "/test-clock-door";
  WriteFile(script, "#!/bin/sh\nDIALDEX_TEST_MINUTE_MS=" + std::to_string(minuteMs) + " " + doorVariables +
                        " exec '" + named + "/dialdex' \"$@\"\n");
  ::chmod(script.c_str(), 0755);
  return "dialdex = " + script + "\n";
}

}  // namespace dialdex::e2e
