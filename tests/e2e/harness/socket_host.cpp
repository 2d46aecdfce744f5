/*
 * Starts a program on a socket that a caller has opened to a loopback listener, and collects its
 * exit code. The constructor listens; both public start calls go through Accept for the connection
 * and Start for the fork and exec, which leaves the child's id in pid_. WaitExit and the
 * destructor work from that id, so one object follows one child at a time.
 */
#include "e2e/harness/socket_host.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <stdexcept>
#include <thread>

#include "e2e/harness/pty_session.h"

namespace dialdex::e2e {

int FreeLoopbackPort() {
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  // The port stays zero, which makes bind pick a free one; getsockname then tells which.
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t len = sizeof a;
  int port = -1;
  if (::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 &&
      ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len) == 0)
    port = ntohs(a.sin_port);
  ::close(fd);
  return port;
}

SocketHost::SocketHost() {
  listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t len = sizeof a;
  if (listener_ < 0 || ::bind(listener_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 ||
      ::listen(listener_, 4) != 0 || ::getsockname(listener_, reinterpret_cast<sockaddr*>(&a), &len) != 0) {
    throw std::runtime_error("SocketHost: cannot listen on 127.0.0.1");
  }
  port_ = ntohs(a.sin_port);
}

SocketHost::~SocketHost() {
  if (pid_ > 0) {
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
  }
  if (listener_ >= 0) ::close(listener_);
}

int SocketHost::Accept(int timeoutMs) {
  pollfd p{listener_, POLLIN, 0};
  if (::poll(&p, 1, timeoutMs) != 1) return -1;
  return ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
}

bool SocketHost::AcceptAndStart(const SocketSession& session, int timeoutMs) {
  const int sock = Accept(timeoutMs);
  if (sock < 0) return false;
  // The number written here is still right in the child, because fork keeps descriptor numbers:
  // socket 7 gives "2", "7", then the tail.
  WriteFile(session.dropFile, "2\r\n" + std::to_string(sock) + "\r\n" + session.door32Tail);
  return Start(sock, {DIALDEX_BIN_DIR "/dialdex-session", session.dropFile, session.node, session.dataDir},
               session.env, false);
}

bool SocketHost::AcceptAndRun(const std::vector<std::string>& argv, int timeoutMs) {
  const int sock = Accept(timeoutMs);
  return sock >= 0 && Start(sock, argv, {}, true);
}

bool SocketHost::Start(int sock, std::vector<std::string> args,
                       const std::vector<std::pair<std::string, std::string>>& env, bool asStdio) {
  // Built before fork: after it, only async-signal-safe calls.
  std::vector<char*> argv;
  for (std::string& s : args) argv.push_back(s.data());
  argv.push_back(nullptr);
  std::vector<std::string> envStrings;
  for (char** e = environ; *e; ++e) envStrings.emplace_back(*e);
  for (const auto& [k, v] : env) envStrings.push_back(k + "=" + v);
  std::vector<char*> envp;
  // Pointers are taken only once envStrings is complete, since a growing vector moves its strings.
  for (std::string& s : envStrings) envp.push_back(s.data());
  envp.push_back(nullptr);

  pid_ = ::fork();
  if (pid_ == 0) {
    if (asStdio) {
      // The copies made by dup2 lack the close-on-exec flag that Accept set, so they outlive exec.
      for (int fd = 0; fd < 3; ++fd) ::dup2(sock, fd);
      ::close_range(3, ~0U, 0);
    } else {
      const int null = ::open("/dev/null", O_RDWR);
      // Truncated at each such start, so Stderr() shows the latest session only.
      const int err = ::open(errFile_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      ::dup2(null, 0);
      ::dup2(null, 1);
      ::dup2(err >= 0 ? err : null, 2);
      // The socket alone stays open across exec, as a host leaves it.
      ::close_range(3, static_cast<unsigned>(sock) - 1, 0);
      ::close_range(static_cast<unsigned>(sock) + 1, ~0U, 0);
      ::fcntl(sock, F_SETFD, 0);
    }
    ::execve(argv[0], argv.data(), envp.data());
    // Reached only when execve fails; Start has still returned true, and WaitExit reports 127.
    _exit(127);
  }
  ::close(sock);
  return pid_ > 0;
}

int SocketHost::WaitExit(int timeoutMs) {
  if (pid_ <= 0) return -1;
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  int status = 0;
  // Zero means the child is still running. On time-out pid_ is kept, so a later call can wait
  // again or the destructor can kill it.
  while (::waitpid(pid_, &status, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() > until) return -1;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  // The child is reaped and its id may be reused, so the destructor must not signal it.
  pid_ = -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

std::string SocketHost::Stderr() const { return ReadFile(errFile_); }

}  // namespace dialdex::e2e
