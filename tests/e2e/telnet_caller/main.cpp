// telnet-caller: a caller's telnet program for the tests, and an example of
// receiving the List command's download on Linux. It connects, speaks telnet
// through libtelnet (binary both ways), shows the board on its terminal and
// passes keys on; when a Zmodem download starts it hands the line to lrzsz
// `rz` (as BBS terminals hand it to their protocol engine) and takes it back
// when rz ends.
//
//   telnet-caller HOST PORT [--receive-dir DIR] [--receive-log FILE]
//
// Downloads are taken only with a DIR, where rz runs; its messages, and at
// the end a line "rz exit N", go to FILE (default: rz.log in the working
// directory).
#include <arpa/inet.h>
#include <fcntl.h>
#include <libtelnet.h>
#include <netdb.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

namespace {

// What sz sends first (a ZRQINIT hex header) and last (a ZFIN header, then
// "OO" once the receiver has answered it). What follows "OO" is the board's
// screen again.
constexpr std::string_view kZmodemStart = "**\x18" "B00";
constexpr std::string_view kZmodemFin = "**\x18" "B08";
constexpr std::string_view kOverAndOut = "OO";

const telnet_telopt_t kOptions[] = {
    {TELNET_TELOPT_ECHO, TELNET_WONT, TELNET_DO},
    {TELNET_TELOPT_SGA, TELNET_WILL, TELNET_DO},
    {TELNET_TELOPT_BINARY, TELNET_WILL, TELNET_DO},
    {-1, 0, 0},
};

struct Caller {
  int sock = -1;
  telnet_t* telnet = nullptr;
  std::string dir;  // where downloads go; none taken without it
  std::string log;
  pid_t rz = -1;
  int rzLine = -1;   // our end of rz's stdin/stdout
  std::string held;  // the start of what may be a Zmodem header
  std::string toRz;
  std::string seen;     // the last bytes given to rz, to find ZFIN and "OO" across reads
  bool finSeen = false;
  bool overAndOut = false;
  std::string afterRz;  // the screen after the transfer, shown once rz is done
};

bool WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t n = ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    if (n < 0 && errno == ENOTSOCK) n = ::write(fd, bytes.data(), bytes.size());
    if (n > 0) {
      bytes.remove_prefix(static_cast<std::size_t>(n));
    } else if (n < 0 && (errno == EINTR || errno == EAGAIN)) {
      pollfd p{fd, POLLOUT, 0};
      ::poll(&p, 1, 100);
    } else {
      return false;
    }
  }
  return true;
}

void StartRz(Caller& c) {
  int pair[2];
  if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair) != 0) return;
  pid_t pid = ::fork();
  if (pid == 0) {
    int err = ::open(c.log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
    if (::chdir(c.dir.c_str()) != 0) _exit(126);
    ::dup2(pair[1], 0);
    ::dup2(pair[1], 1);
    if (err >= 0) ::dup2(err, 2);
    ::execlp("rz", "rz", "-b", static_cast<char*>(nullptr));
    _exit(127);
  }
  ::close(pair[1]);
  if (pid < 0) {
    ::close(pair[0]);
    return;
  }
  c.rz = pid;
  c.rzLine = pair[0];
}

void EndRz(Caller& c) {
  int status = 0;
  ::waitpid(c.rz, &status, 0);
  ::close(c.rzLine);
  c.rz = -1;
  c.rzLine = -1;
  c.toRz.clear();
  c.seen.clear();
  c.finSeen = c.overAndOut = false;
  WriteAll(1, c.afterRz);
  c.afterRz.clear();
  FILE* f = std::fopen(c.log.c_str(), "a");
  if (f) {
    std::fprintf(f, "rz exit %d\n", WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status));
    std::fclose(f);
  }
}

// The board's data: to the screen, until a Zmodem header shows; from there on
// to rz while it runs.
void ToRz(Caller& c, std::string_view data) {
  if (c.overAndOut) {
    c.afterRz.append(data);
    return;
  }
  const std::string window = c.seen + std::string(data);
  const std::size_t base = c.seen.size();  // where data starts in window
  std::size_t from = 0;
  if (!c.finSeen) {
    const std::size_t fin = window.find(kZmodemFin);
    if (fin != std::string::npos) {
      c.finSeen = true;
      from = fin + kZmodemFin.size();
    }
  }
  if (c.finSeen) {
    const std::size_t oo = window.find(kOverAndOut, from);
    if (oo != std::string::npos) {
      // Up to and including "OO" is rz's; the rest is the screen's.
      const std::size_t cut = std::max(oo + kOverAndOut.size(), base) - base;
      c.toRz.append(data.substr(0, cut));
      c.afterRz.append(data.substr(cut));
      c.overAndOut = true;
      return;
    }
  }
  c.toRz.append(data);
  c.seen = window.substr(window.size() - std::min<std::size_t>(window.size(), 8));
}

void OnData(Caller& c, std::string_view data) {
  if (c.rz >= 0) {
    ToRz(c, data);
    return;
  }
  std::string text = c.held + std::string(data);
  c.held.clear();
  std::size_t at = text.find(kZmodemStart);
  if (at != std::string::npos && !c.dir.empty()) {
    WriteAll(1, std::string_view(text).substr(0, at));
    StartRz(c);
    if (c.rz >= 0) ToRz(c, std::string_view(text).substr(at));
    return;
  }
  // Keep back a tail that may begin a header split across reads.
  std::size_t keep = 0;
  for (std::size_t n = std::min(text.size(), kZmodemStart.size() - 1); n > 0; --n) {
    if (std::string_view(text).substr(text.size() - n) == kZmodemStart.substr(0, n)) {
      keep = n;
      break;
    }
  }
  c.held = text.substr(text.size() - keep);
  WriteAll(1, std::string_view(text).substr(0, text.size() - keep));
}

void OnEvent(telnet_t*, telnet_event_t* ev, void* user) {
  auto& c = *static_cast<Caller*>(user);
  if (ev->type == TELNET_EV_DATA) OnData(c, std::string_view(ev->data.buffer, ev->data.size));
  if (ev->type == TELNET_EV_SEND) WriteAll(c.sock, std::string_view(ev->data.buffer, ev->data.size));
}

int Connect(const char* host, const char* port) {
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* found = nullptr;
  if (::getaddrinfo(host, port, &hints, &found) != 0) return -1;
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

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: telnet-caller HOST PORT [--receive-dir DIR] [--receive-log FILE]\n");
    return 64;
  }
  Caller c;
  for (int i = 3; i + 1 < argc; i += 2) {
    std::string opt = argv[i];
    if (opt == "--receive-dir") c.dir = argv[i + 1];
    else if (opt == "--receive-log") c.log = argv[i + 1];
  }
  if (c.log.empty()) c.log = c.dir + "/rz.log";
  c.sock = Connect(argv[1], argv[2]);
  if (c.sock < 0) {
    std::fprintf(stderr, "telnet-caller: cannot connect to %s %s\n", argv[1], argv[2]);
    return 69;
  }
  ::signal(SIGPIPE, SIG_IGN);
  struct termios saved {};
  const bool tty = ::tcgetattr(0, &saved) == 0;
  if (tty) {
    struct termios raw = saved;
    ::cfmakeraw(&raw);
    ::tcsetattr(0, TCSANOW, &raw);
  }
  c.telnet = telnet_init(kOptions, OnEvent, 0, &c);
  telnet_negotiate(c.telnet, TELNET_WILL, TELNET_TELOPT_BINARY);
  telnet_negotiate(c.telnet, TELNET_DO, TELNET_TELOPT_BINARY);

  char buf[8192];
  bool open = true;
  bool keyboard = true;
  while (open) {
    pollfd fds[3] = {{c.sock, POLLIN, 0}, {keyboard && c.rz < 0 ? 0 : -1, POLLIN, 0}, {c.rzLine, POLLIN, 0}};
    if (c.rzLine >= 0 && !c.toRz.empty()) fds[2].events |= POLLOUT;
    if (::poll(fds, 3, 1000) < 0 && errno != EINTR) break;
    if (fds[0].revents & (POLLIN | POLLHUP | POLLERR)) {
      ssize_t n = ::read(c.sock, buf, sizeof buf);
      if (n > 0) telnet_recv(c.telnet, buf, static_cast<std::size_t>(n));
      else if (n == 0 || errno != EINTR) open = false;
    }
    if (fds[1].revents & (POLLIN | POLLHUP)) {
      ssize_t n = ::read(0, buf, sizeof buf);
      if (n > 0) telnet_send(c.telnet, buf, static_cast<std::size_t>(n));
      else if (n == 0 || errno != EINTR) keyboard = false;
    }
    if (c.rzLine >= 0 && (fds[2].revents & POLLOUT) && !c.toRz.empty()) {
      ssize_t n = ::send(c.rzLine, c.toRz.data(), c.toRz.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
      if (n > 0) c.toRz.erase(0, static_cast<std::size_t>(n));
    }
    if (c.rzLine >= 0 && (fds[2].revents & (POLLIN | POLLHUP | POLLERR))) {
      ssize_t n = ::read(c.rzLine, buf, sizeof buf);
      if (n > 0) telnet_send(c.telnet, buf, static_cast<std::size_t>(n));
      else if (n == 0 || errno != EINTR) EndRz(c);
    }
  }
  if (c.rz >= 0) EndRz(c);
  telnet_free(c.telnet);
  WriteAll(1, "\r\nConnection closed.\r\n");
  if (tty) ::tcsetattr(0, TCSANOW, &saved);
  return 0;
}
