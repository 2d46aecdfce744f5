// stdio_host: a stand-in for a BBS host that runs a Linux door in "stdio"
// mode, for the end-to-end tests. It takes one telnet call on 127.0.0.1 (the
// port it picks is printed as "listening on port N"), runs the program on a
// pty of its own, and relays between the two the way such a host does:
//   - every LF from the program reaches the caller as CR LF;
//   - with --utf8 (a caller whose terminal takes UTF-8), every byte from
//     0x80 up is taken for a CP437 character and sent as its UTF-8 form;
//   - with --hang-up-in-transfer, the pty is closed once a Zmodem transfer
//     has started and some of it has passed, as a host that drops its door;
//     with --stall-in-transfer, nothing more is passed from it then (the
//     caller's side stays open: a line that has stopped moving data).
// Telnet towards the caller: BINARY both ways, WILL ECHO and SGA, every 0xFF
// doubled (libtelnet). When the program ends, "door exit N" is printed and
// that is the host's exit status (128 + signal for a signal).
//
//   stdio_host [--utf8] [--hang-up-in-transfer | --stall-in-transfer] -- PROGRAM [ARG...]
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <stddef.h>  // before libtelnet.h, which needs size_t
#include <libtelnet.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "platform/terminal/charset.h"
#include "platform/terminal/line_write.h"

namespace {

struct Host {
  int sock = -1;
  int master = -1;
  telnet_t* telnet = nullptr;
  bool utf8 = false;
  bool hangUpInTransfer = false;
  bool stallInTransfer = false;
  bool stalled = false;
  std::string seen;         // the program's last bytes, to find the transfer's start
  long afterStart = -1;     // bytes of the program's since the transfer started
  bool callerGone = false;
};

constexpr std::string_view kZmodemStart = "**\x18" "B00";
constexpr long kBytesBeforeHangUp = 2000;

// Every byte, however long the other side takes.
bool WriteAll(int fd, std::string_view bytes) {
  return dialdex::platform::WriteToLine(fd, bytes, dialdex::platform::kNoStallBound) == 0;
}

void OnEvent(telnet_t*, telnet_event_t* ev, void* user) {
  Host& h = *static_cast<Host*>(user);
  switch (ev->type) {
    case TELNET_EV_DATA: WriteAll(h.master, std::string_view(ev->data.buffer, ev->data.size)); break;
    case TELNET_EV_SEND:
      if (!WriteAll(h.sock, std::string_view(ev->data.buffer, ev->data.size))) h.callerGone = true;
      break;
    default: break;
  }
}

// What the host makes of the program's bytes on their way to the caller.
std::string Convert(const Host& h, std::string_view in) {
  std::string out;
  for (char c : in) {
    const auto b = static_cast<unsigned char>(c);
    if (b == '\n') out += "\r\n";
    else if (h.utf8 && b >= 0x80) out += dialdex::platform::Cp437Glyph(b);
    else out += c;
  }
  return out;
}

// Watches for the transfer's start; true once the host is to drop the pty.
bool TimeToHangUp(Host& h, std::string_view in) {
  if (!h.hangUpInTransfer && !h.stallInTransfer) return false;
  if (h.afterStart < 0) {
    h.seen += in;
    const std::size_t at = h.seen.find(kZmodemStart);
    if (at == std::string::npos) {
      if (h.seen.size() > 16) h.seen.erase(0, h.seen.size() - 16);
      return false;
    }
    h.afterStart = static_cast<long>(h.seen.size() - at);
  } else {
    h.afterStart += static_cast<long>(in.size());
  }
  return h.afterStart >= kBytesBeforeHangUp;
}

int Listen(int* port) {
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t len = sizeof a;
  if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || ::listen(fd, 1) != 0 ||
      ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len) != 0)
    return -1;
  *port = ntohs(a.sin_port);
  return fd;
}

int ExitOf(int status) { return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status); }

}  // namespace

int main(int argc, char** argv) {
  Host h;
  int i = 1;
  for (; i < argc && std::string_view(argv[i]) != "--"; ++i) {
    const std::string_view a = argv[i];
    if (a == "--utf8") h.utf8 = true;
    else if (a == "--hang-up-in-transfer") h.hangUpInTransfer = true;
    else if (a == "--stall-in-transfer") h.stallInTransfer = true;
    else {
      std::fprintf(stderr, "stdio_host: unknown option %s\n", argv[i]);
      return 64;
    }
  }
  if (i + 1 >= argc) {
    std::fprintf(stderr, "stdio_host: usage: stdio_host [--utf8] [--hang-up-in-transfer | --stall-in-transfer] -- PROGRAM [ARG...]\n");
    return 64;
  }
  ::signal(SIGPIPE, SIG_IGN);
  int port = 0;
  const int listener = Listen(&port);
  if (listener < 0) {
    std::fprintf(stderr, "stdio_host: cannot listen: %s\n", std::strerror(errno));
    return 69;
  }
  std::printf("listening on port %d\n", port);
  std::fflush(stdout);
  h.sock = ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
  ::close(listener);
  if (h.sock < 0) return 69;

  winsize size{25, 80, 0, 0};
  const pid_t door = ::forkpty(&h.master, nullptr, nullptr, &size);
  if (door < 0) return 69;
  if (door == 0) {
    ::execvp(argv[i + 1], argv + i + 1);
    std::fprintf(stderr, "stdio_host: %s: %s\n", argv[i + 1], std::strerror(errno));
    _exit(127);
  }
  ::fcntl(h.master, F_SETFL, ::fcntl(h.master, F_GETFL) | O_NONBLOCK | O_CLOEXEC);

  const telnet_telopt_t options[] = {
      {TELNET_TELOPT_ECHO, TELNET_WILL, TELNET_DONT},
      {TELNET_TELOPT_SGA, TELNET_WILL, TELNET_DO},
      {TELNET_TELOPT_BINARY, TELNET_WILL, TELNET_DO},
      {-1, 0, 0},
  };
  h.telnet = telnet_init(options, OnEvent, 0, &h);
  telnet_negotiate(h.telnet, TELNET_WILL, TELNET_TELOPT_BINARY);
  telnet_negotiate(h.telnet, TELNET_DO, TELNET_TELOPT_BINARY);
  telnet_negotiate(h.telnet, TELNET_WILL, TELNET_TELOPT_ECHO);
  telnet_negotiate(h.telnet, TELNET_WILL, TELNET_TELOPT_SGA);

  char buf[8192];
  int status = 0;
  bool reaped = false;
  while (!reaped) {
    pollfd fds[2] = {{h.master, static_cast<short>(h.master >= 0 && !h.stalled ? POLLIN : 0), 0},
                     {h.callerGone ? -1 : h.sock, POLLIN, 0}};
    if (::poll(fds, 2, 200) < 0 && errno != EINTR) break;
    if (h.master >= 0 && !h.stalled && (fds[0].revents & (POLLIN | POLLHUP | POLLERR))) {
      const ssize_t n = ::read(h.master, buf, sizeof buf);
      if (n > 0) {
        const std::string_view in(buf, static_cast<std::size_t>(n));
        const std::string out = Convert(h, in);
        telnet_send(h.telnet, out.data(), out.size());
        if (TimeToHangUp(h, in)) {
          if (h.stallInTransfer) {
            h.stalled = true;
          } else {
            ::close(h.master);  // the door's line drops; the caller's stays
            h.master = -1;
          }
        }
      } else if (n == 0 || (errno != EAGAIN && errno != EINTR)) {
        ::close(h.master);
        h.master = -1;
      }
    }
    if (!h.callerGone && (fds[1].revents & (POLLIN | POLLHUP | POLLERR))) {
      const ssize_t n = ::read(h.sock, buf, sizeof buf);
      if (n > 0) telnet_recv(h.telnet, buf, static_cast<std::size_t>(n));
      else if (n == 0 || (errno != EAGAIN && errno != EINTR)) h.callerGone = true;
    }
    // The caller gone: the host hangs the door up.
    if (h.callerGone && h.master >= 0) {
      ::close(h.master);
      h.master = -1;
    }
    reaped = ::waitpid(door, &status, WNOHANG) == door;
  }
  // What the door wrote last is still the caller's.
  while (h.master >= 0 && !h.callerGone) {
    const ssize_t n = ::read(h.master, buf, sizeof buf);
    if (n <= 0) break;
    const std::string out = Convert(h, std::string_view(buf, static_cast<std::size_t>(n)));
    telnet_send(h.telnet, out.data(), out.size());
  }
  telnet_free(h.telnet);
  ::close(h.sock);
  std::printf("door exit %d\n", ExitOf(status));
  std::fflush(stdout);
  return ExitOf(status);
}
