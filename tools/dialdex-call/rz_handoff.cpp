#include "tools/dialdex-call/rz_handoff.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>

#include "platform/terminal/line_write.h"

namespace dialdex::call {
namespace {

// What sz sends first (a ZRQINIT hex header) and last (a ZFIN header, then
// "OO" once the receiver has answered it). What follows "OO" is the board's
// screen again.
constexpr std::string_view kZmodemStart = "**\x18" "B00";
// The literals are split after \x18 because B and the digits are hex digits too and would be read
// as part of the escape.
constexpr std::string_view kZmodemFin = "**\x18" "B08";
constexpr std::string_view kOverAndOut = "OO";

}  // namespace

bool WriteAll(int fd, std::string_view bytes) {
  return platform::WriteToLine(fd, bytes, platform::kNoStallBound) == 0;
}

RzHandoff::~RzHandoff() {
  if (Running()) End();
}

void RzHandoff::Start() {
  int pair[2];
  if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair) != 0) return;
  const pid_t pid = ::fork();
  if (pid == 0) {
    // Opened before chdir so that a relative log path means the same file here as in End, which
    // opens it from the parent's directory.
    const int err = ::open(log_.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (::chdir(dir_.c_str()) != 0) _exit(126);
    ::dup2(pair[1], 0);
    ::dup2(pair[1], 1);
    // dup2 clears close-on-exec on the copies, so rz inherits 0, 1 and 2 but neither end of the
    // socket pair by its old number.
    if (err >= 0) ::dup2(err, 2);
    ::execlp("rz", "rz", "-b", static_cast<char*>(nullptr));
    _exit(127);
  }
  ::close(pair[1]);
  if (pid < 0) {
    ::close(pair[0]);
    return;
  }
  rz_ = pid;
  line_ = pair[0];
}

void RzHandoff::End() {
  int status = 0;
  ::waitpid(rz_, &status, 0);
  ::close(line_);
  // From here Running() is false: board data goes to the screen again and the destructor does not
  // reap twice.
  rz_ = -1;
  line_ = -1;
  toRz_.clear();
  seen_.clear();
  finSeen_ = overAndOut_ = false;
  WriteAll(1, afterRz_);
  afterRz_.clear();
  if (FILE* f = std::fopen(log_.c_str(), "a")) {
    // A death by signal is logged as 128 plus its number, so signal 9 gives 137.
    std::fprintf(f, "rz exit %d\n", WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status));
    std::fclose(f);
  }
}

void RzHandoff::Stop() {
  // rz cancels the transfer on SIGTERM; one that does not end soon is killed.
  ::kill(rz_, SIGTERM);
  for (int i = 0; i < 50; ++i) {
    siginfo_t info{};
    if (::waitid(P_PID, static_cast<id_t>(rz_), &info, WEXITED | WNOHANG | WNOWAIT) != 0 || info.si_pid != 0) break;
    ::poll(nullptr, 0, 20);
  }
  ::kill(rz_, SIGKILL);  // not yet reaped: no other process has its number
  End();
}

void RzHandoff::SendToRz() {
  // Must not block: the same loop also reads rz's answers. What rz does not take stays queued for
  // the next POLLOUT.
  const ssize_t n = ::send(line_, toRz_.data(), toRz_.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
  if (n > 0) toRz_.erase(0, static_cast<std::size_t>(n));
}

// While rz runs: everything to rz up to the sender's last "OO", the rest
// kept for the screen.
void RzHandoff::ToRz(std::string_view data) {
  if (overAndOut_) {
    afterRz_.append(data);
    return;
  }
  // Searched with the tail of earlier reads in front, but only data is queued below, since that
  // tail was queued before.
  const std::string window = seen_ + std::string(data);
  const std::size_t base = seen_.size();  // where data starts in window
  std::size_t from = 0;
  if (!finSeen_) {
    const std::size_t fin = window.find(kZmodemFin);
    if (fin != std::string::npos) {
      finSeen_ = true;
      from = fin + kZmodemFin.size();
    }
  }
  if (finSeen_) {
    const std::size_t oo = window.find(kOverAndOut, from);
    if (oo != std::string::npos) {
      // Turns a window position into one in data. With 8 bytes seen and "OO" at 7, one O came
      // earlier: max(9, 8) - 8 = 1, so rz gets one byte more.
      const std::size_t cut = std::max(oo + kOverAndOut.size(), base) - base;
      toRz_.append(data.substr(0, cut));
      afterRz_.append(data.substr(cut));
      overAndOut_ = true;
      return;
    }
  }
  toRz_.append(data);
  // Eight bytes are enough to complete a six-byte ZFIN header or an "OO" split between reads.
  seen_ = window.substr(window.size() - std::min<std::size_t>(window.size(), 8));
}

void RzHandoff::FromBoard(std::string_view data) {
  if (Running()) {
    ToRz(data);
    return;
  }
  std::string text = held_ + std::string(data);
  held_.clear();
  const std::size_t at = text.find(kZmodemStart);
  if (at != std::string::npos && !dir_.empty()) {
    WriteAll(1, std::string_view(text).substr(0, at));
    Start();
    // Starts at the header itself, including any part held back from an earlier read, because rz
    // has to see it whole.
    if (Running()) ToRz(std::string_view(text).substr(at));
    return;
  }
  // Keep back a tail that may begin a header split across reads.
  std::size_t keep = 0;
  // Longest match first, at most five bytes, as a whole header was looked for above. Text ending
  // in "**\x18" holds back three bytes until more data arrives.
  for (std::size_t n = std::min(text.size(), kZmodemStart.size() - 1); n > 0; --n) {
    if (std::string_view(text).substr(text.size() - n) == kZmodemStart.substr(0, n)) {
      keep = n;
      break;
    }
  }
  held_ = text.substr(text.size() - keep);
  WriteAll(1, std::string_view(text).substr(0, text.size() - keep));
}

}  // namespace dialdex::call
