#include "e2e/harness/transfer.h"

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace dialdex::e2e {
namespace {

std::string LinkOf(const std::string& path) {
  char buf[512];
  ssize_t n = ::readlink(path.c_str(), buf, sizeof buf - 1);
  return n > 0 ? std::string(buf, static_cast<std::size_t>(n)) : std::string();
}

// The pty master the session holds: the one of our descriptors whose slave
// is the program's standard input. The session keeps it private, and the
// transfer borrows it only while the session is not in use.
int MasterOf(const PtySession& session) {
  const std::string slave = LinkOf("/proc/" + std::to_string(session.Pid()) + "/fd/0");
  DIR* dir = ::opendir("/proc/self/fd");
  if (!dir) return -1;
  int found = -1;
  while (dirent* e = ::readdir(dir)) {
    const int fd = std::atoi(e->d_name);
    if (fd < 3 || !::isatty(fd)) continue;
    char name[128];
    if (::ptsname_r(fd, name, sizeof name) == 0 && slave == name) {
      found = fd;
      break;
    }
  }
  ::closedir(dir);
  return found;
}

// Whether the program has a child (a zombie not yet reaped included): while it
// has, the transfer driver is on the line, and what the program's side sends
// is the driver's.
bool HasChild(pid_t pid) {
  const std::string p = std::to_string(pid);
  std::ifstream children("/proc/" + p + "/task/" + p + "/children");
  if (children) {
    std::string first;
    return static_cast<bool>(children >> first);
  }
  DIR* dir = ::opendir("/proc");
  if (!dir) return false;
  bool found = false;
  while (dirent* e = ::readdir(dir)) {
    if (e->d_name[0] < '0' || e->d_name[0] > '9') continue;
    std::ifstream stat(std::string("/proc/") + e->d_name + "/stat");
    std::string line;
    std::getline(stat, line);
    // pid (comm) state ppid ...: the command may hold blanks and parentheses.
    const std::size_t close = line.rfind(')');
    if (close == std::string::npos) continue;
    std::istringstream rest(line.substr(close + 1));
    std::string state;
    long ppid = 0;
    if (rest >> state >> ppid && ppid == pid) {
      found = true;
      break;
    }
  }
  ::closedir(dir);
  return found;
}

// Writes all of bytes to a non-blocking descriptor: the pty master, or the
// receiver's socket, which may close under us (no SIGPIPE then).
bool WriteAll(int fd, const char* bytes, std::size_t n, bool socket = false) {
  while (n > 0) {
    ssize_t w = socket ? ::send(fd, bytes, n, MSG_NOSIGNAL) : ::write(fd, bytes, n);
    if (w > 0) {
      bytes += w;
      n -= static_cast<std::size_t>(w);
    } else if (w < 0 && (errno == EAGAIN || errno == EINTR)) {
      pollfd p{fd, POLLOUT, 0};
      ::poll(&p, 1, 100);
    } else {
      return false;
    }
  }
  return true;
}

}  // namespace

ReceiveResult ReceiveOverLine(PtySession& session, const std::vector<std::string>& argv, const std::string& dir,
                              int timeoutMs) {
  ReceiveResult result;
  const int master = MasterOf(session);
  if (master < 0) throw std::runtime_error("ReceiveOverLine: no pty master for the session");

  int pair[2];
  if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair) != 0)
    throw std::runtime_error("ReceiveOverLine: socketpair");
  const std::string logPath = dir + "/.receiver.log";

  pid_t pid = ::fork();
  if (pid == 0) {
    if (::chdir(dir.c_str()) != 0) _exit(126);
    int log = ::open(logPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ::dup2(pair[1], 0);
    ::dup2(pair[1], 1);
    if (log >= 0) ::dup2(log, 2);
    std::vector<char*> args;
    for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    ::execvp(args[0], args.data());
    _exit(127);
  }
  ::close(pair[1]);
  const int ours = pair[0];
  ::fcntl(ours, F_SETFL, ::fcntl(ours, F_GETFL) | O_NONBLOCK);

  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  bool receiverOpen = true;
  bool driverSeen = false;
  bool lineClosed = false;
  int status = 0;
  bool reaped = false;
  char buf[8192];
  while (!reaped) {
    if (std::chrono::steady_clock::now() > deadline) {
      ::kill(pid, SIGKILL);
      ::waitpid(pid, &status, 0);
      ::close(ours);
      result.exitCode = -1;
      result.log = ReadFile(logPath);
      return result;
    }
    // Only the driver's bytes are the receiver's: once the program is back on
    // its own (its child reaped), what it sends is its screen, left on the
    // line for the session to read.
    const bool driverOnLine = HasChild(session.Pid());
    if (driverOnLine) driverSeen = true;
    // The driver has gone: the line has nothing more for the receiver, which
    // would otherwise wait out its own time-out for the driver's last word.
    if (driverSeen && !driverOnLine && !lineClosed) {
      ::shutdown(ours, SHUT_WR);
      lineClosed = true;
    }
    pollfd fds[2] = {{master, static_cast<short>(driverOnLine ? POLLIN : 0), 0},
                     {ours, static_cast<short>(receiverOpen ? POLLIN : 0), 0}};
    int n = ::poll(fds, 2, driverOnLine ? 50 : 10);
    // What is on the line now was sent before we ask about the driver; if the
    // driver is still the program's child, the program has not yet drawn its
    // screen (it does so once it has reaped the driver), so all of it is the
    // driver's. Anything sent later waits for the next round.
    int waiting = 0;
    if (n > 0 && (fds[0].revents & POLLIN) && ::ioctl(master, FIONREAD, &waiting) == 0 && waiting > 0 &&
        HasChild(session.Pid())) {
      const std::size_t want = std::min(sizeof buf, static_cast<std::size_t>(waiting));
      ssize_t r = ::read(master, buf, want);
      if (r > 0 && receiverOpen && !lineClosed) WriteAll(ours, buf, static_cast<std::size_t>(r), /*socket=*/true);
    }
    if (n > 0 && (fds[1].revents & (POLLIN | POLLHUP))) {
      ssize_t r = ::read(ours, buf, sizeof buf);
      if (r > 0) WriteAll(master, buf, static_cast<std::size_t>(r));
      else if (r == 0 || (errno != EAGAIN && errno != EINTR)) receiverOpen = false;
    }
    // Once the receiver has gone, what it still wrote is passed on first.
    if (::waitpid(pid, &status, WNOHANG) == pid) {
      for (;;) {
        ssize_t r = ::read(ours, buf, sizeof buf);
        if (r <= 0) break;
        WriteAll(master, buf, static_cast<std::size_t>(r));
      }
      reaped = true;
    }
  }
  ::close(ours);
  result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  result.log = ReadFile(logPath);
  ::unlink(logPath.c_str());
  return result;
}

}  // namespace dialdex::e2e
