// dialdex-call: calls a telnet board from a Linux terminal, as a BBS
// terminal would: binary both ways, every key sent at once, the terminal
// type told when the board asks, and the List command's Zmodem download
// handed to lrzsz rz. Ctrl-] leaves.
//
//   dialdex-call [--receive-dir DIR] [--receive-log FILE] [--terminal-type TYPE] [--] HOST [PORT]
#include <cstdlib>
#include <netdb.h>
#include <stddef.h>  // before libtelnet.h, which needs size_t
#include <libtelnet.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <string>
#include <string_view>

#include "tools/dialdex-call/call_options.h"
#include "tools/dialdex-call/rz_handoff.h"

using namespace dialdex::call;

namespace {

constexpr char kLeaveKey = 0x1D;  // Ctrl-], as telnet clients have it
constexpr int kConnectFailed = 69;
// How often a withdrawn BINARY is asked for again in one call: enough for a
// server that withdraws it on every change of its pty's mode, not a loop
// with one that never wants it.
constexpr int kBinaryAsks = 16;

struct Call {
  int sock = -1;
  telnet_t* telnet = nullptr;
  std::string terminalType;
  RzHandoff rz;
  int binaryAsks = 0;
  bool askWill = false, askDo = false;  // BINARY was refused: ask again
};

// inetutils telnetd decides on BINARY once, from its pty's mode when its own
// negotiation ends, and on Linux never hears of a later change: when the
// program on the pty has not yet made it raw by then (a slow start, a busy
// machine), it takes BINARY back (WONT) and puts a NUL after every CR for the
// rest of the call, which breaks any Zmodem stream. Asked again, it makes the
// pty binary itself and agrees. The asking waits for the board's first bytes
// after the refusal, by when the program has set its own mode, which
// telnetd would otherwise overwrite with the copy it read.
void AskBinaryAgain(Call& c) {
  if (!c.askWill && !c.askDo) return;
  if (c.binaryAsks < kBinaryAsks) {
    ++c.binaryAsks;
    if (c.askDo) telnet_negotiate(c.telnet, TELNET_DO, TELNET_TELOPT_BINARY);
    if (c.askWill) telnet_negotiate(c.telnet, TELNET_WILL, TELNET_TELOPT_BINARY);
  }
  c.askWill = c.askDo = false;
}

// The window size the board asked for: the terminal's own, else 80 x 25.
void SendWindowSize(telnet_t* telnet) {
  winsize size{};
  if (::ioctl(0, TIOCGWINSZ, &size) != 0 || size.ws_col == 0) size = winsize{25, 80, 0, 0};
  const char bytes[4] = {static_cast<char>(size.ws_col >> 8), static_cast<char>(size.ws_col & 0xFF),
                         static_cast<char>(size.ws_row >> 8), static_cast<char>(size.ws_row & 0xFF)};
  telnet_begin_sb(telnet, TELNET_TELOPT_NAWS);
  telnet_send(telnet, bytes, sizeof bytes);
  telnet_finish_sb(telnet);
}

void OnEvent(telnet_t* telnet, telnet_event_t* ev, void* user) {
  auto& c = *static_cast<Call*>(user);
  switch (ev->type) {
    case TELNET_EV_DATA:
      AskBinaryAgain(c);
      c.rz.FromBoard(std::string_view(ev->data.buffer, ev->data.size));
      break;
    case TELNET_EV_SEND: WriteAll(c.sock, std::string_view(ev->data.buffer, ev->data.size)); break;
    case TELNET_EV_TTYPE:
      if (ev->ttype.cmd == TELNET_TTYPE_SEND) telnet_ttype_is(telnet, c.terminalType.c_str());
      break;
    case TELNET_EV_DO:
      if (ev->neg.telopt == TELNET_TELOPT_NAWS) SendWindowSize(telnet);
      break;
    case TELNET_EV_WONT:
      if (ev->neg.telopt == TELNET_TELOPT_BINARY) c.askDo = true;
      break;
    case TELNET_EV_DONT:
      if (ev->neg.telopt == TELNET_TELOPT_BINARY) c.askWill = true;
      break;
    default: break;
  }
}

int Connect(const std::string& host, const std::string& port) {
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* found = nullptr;
  if (::getaddrinfo(host.c_str(), port.c_str(), &hints, &found) != 0) return -1;
  int fd = -1;
  for (addrinfo* a = found; a && fd < 0; a = a->ai_next) {
    fd = ::socket(a->ai_family, a->ai_socktype | SOCK_CLOEXEC, a->ai_protocol);
    if (fd >= 0 && ::connect(fd, a->ai_addr, a->ai_addrlen) != 0) {
      ::close(fd);
      fd = -1;
    }
  }
  ::freeaddrinfo(found);
  return fd;
}

// The keyboard raw while the call lasts, put back on every way out of main.
class RawKeyboard {
 public:
  RawKeyboard() : tty_(::tcgetattr(0, &saved_) == 0) {
    if (!tty_) return;
    termios raw = saved_;
    ::cfmakeraw(&raw);
    ::tcsetattr(0, TCSANOW, &raw);
  }
  ~RawKeyboard() {
    if (tty_) ::tcsetattr(0, TCSANOW, &saved_);
  }
  RawKeyboard(const RawKeyboard&) = delete;
  RawKeyboard& operator=(const RawKeyboard&) = delete;

 private:
  termios saved_{};
  bool tty_;
};

enum class Keys { kMore, kNoMore, kLeave };

// Keys to the board, up to Ctrl-]. While rz has the line, keys would be
// taken for its answers: only Ctrl-] counts then.
Keys FromKeyboard(Call& c) {
  char buf[512];
  const ssize_t n = ::read(0, buf, sizeof buf);
  if (n < 0 && errno == EINTR) return Keys::kMore;
  if (n <= 0) return Keys::kNoMore;
  const std::string_view keys(buf, static_cast<std::size_t>(n));
  const std::size_t leave = keys.find(kLeaveKey);
  if (!c.rz.Running()) telnet_send(c.telnet, keys.data(), std::min(keys.size(), leave));
  return leave == std::string_view::npos ? Keys::kMore : Keys::kLeave;
}

void RunCall(Call& c) {
  char buf[8192];
  bool keyboard = true;
  for (;;) {
    pollfd fds[3] = {{c.sock, POLLIN, 0},
                     {keyboard ? 0 : -1, POLLIN, 0},
                     {c.rz.RzLine(), static_cast<short>(POLLIN | (c.rz.HasDataForRz() ? POLLOUT : 0)), 0}};
    if (::poll(fds, 3, -1) < 0) {
      if (errno == EINTR) continue;
      return;
    }
    if (fds[0].revents & (POLLIN | POLLHUP | POLLERR)) {
      const ssize_t n = ::read(c.sock, buf, sizeof buf);
      if (n > 0) telnet_recv(c.telnet, buf, static_cast<std::size_t>(n));
      else if (n == 0 || errno != EINTR) return;
    }
    if (fds[1].revents & (POLLIN | POLLHUP)) {
      // The end of the keys is not the end of the call: a script's keys may
      // end before the board does.
      const Keys keys = FromKeyboard(c);
      if (keys == Keys::kLeave) return;
      if (keys == Keys::kNoMore) keyboard = false;
    }
    if (c.rz.Running() && (fds[2].revents & POLLOUT)) c.rz.SendToRz();
    if (c.rz.Running() && (fds[2].revents & (POLLIN | POLLHUP | POLLERR))) {
      const ssize_t n = ::read(c.rz.RzLine(), buf, sizeof buf);
      if (n > 0) telnet_send(c.telnet, buf, static_cast<std::size_t>(n));
      else if (n == 0 || errno != EINTR) c.rz.End();
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  const ParsedCall parsed = ParseCallOptions(argc, argv, std::getenv("TERM"));
  if (!parsed.options) return parsed.exitNow;
  const CallOptions& o = *parsed.options;

  Call c{-1, nullptr, o.terminalType, RzHandoff(o.receiveDir, o.receiveLog)};
  c.sock = Connect(o.host, o.port);
  if (c.sock < 0) {
    std::fprintf(stderr, "dialdex-call: cannot connect to %s port %s\n", o.host.c_str(), o.port.c_str());
    return kConnectFailed;
  }
  ::signal(SIGPIPE, SIG_IGN);
  const RawKeyboard keyboard;
  // The terminal type is told only when there is one; the window size
  // always, when asked.
  const telnet_telopt_t options[] = {
      {TELNET_TELOPT_ECHO, TELNET_WONT, TELNET_DO},
      {TELNET_TELOPT_SGA, TELNET_WILL, TELNET_DO},
      {TELNET_TELOPT_BINARY, TELNET_WILL, TELNET_DO},
      {TELNET_TELOPT_TTYPE, static_cast<unsigned char>(o.terminalType.empty() ? TELNET_WONT : TELNET_WILL), TELNET_DONT},
      {TELNET_TELOPT_NAWS, TELNET_WILL, TELNET_DONT},
      {-1, 0, 0},
  };
  c.telnet = telnet_init(options, OnEvent, 0, &c);
  telnet_negotiate(c.telnet, TELNET_WILL, TELNET_TELOPT_BINARY);
  telnet_negotiate(c.telnet, TELNET_DO, TELNET_TELOPT_BINARY);
  RunCall(c);
  if (c.rz.Running()) c.rz.Stop();
  telnet_free(c.telnet);
  ::close(c.sock);
  WriteAll(1, "\r\nConnection closed.\r\n");
  return 0;
}
