#pragma once
// A board on a local port for the probe tests, served by a thread of its own
// under poll: it answers at once, after a delay, never, with a reset, or
// with an endless flood. It counts the connections open at once and keeps
// what callers send.
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <map>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>

namespace dialdex::listtool::testing {

enum class Behaviour { kAtOnce, kSlow, kSilent, kReset, kFlood };

// IAC DO ECHO, IAC WILL SGA, an ANSI clear and colours, a tab and a bell.
inline const std::string kTelnetBanner =
    "\xFF\xFD\x01\xFF\xFB\x03\x1B[2J\x1B[1;33mWelcome\tto \aAlpha\x1B[0m BBS\r\nlogin: ";

// A port nothing listens on (bound once, then let go).
inline std::uint16_t ClosedPort() {
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t len = sizeof a;
  ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
  ::close(fd);
  return ntohs(a.sin_port);
}

class FakeBoard {
 public:
  explicit FakeBoard(Behaviour behaviour, std::string banner = kTelnetBanner,
                     std::chrono::milliseconds delay = std::chrono::milliseconds(300))
      : behaviour_(behaviour), banner_(std::move(banner)), delay_(delay) {
    listen_ = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    if (::bind(listen_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || ::listen(listen_, 64) != 0 ||
        ::getsockname(listen_, reinterpret_cast<sockaddr*>(&a), &len) != 0)
      throw std::runtime_error("no listener");
    port_ = ntohs(a.sin_port);
    stop_ = ::eventfd(0, EFD_CLOEXEC);
    thread_ = std::thread([this] { Serve(); });
  }
  ~FakeBoard() {
    const std::uint64_t one = 1;
    (void)!::write(stop_, &one, sizeof one);
    thread_.join();
    for (auto& [fd, c] : clients_) ::close(fd);
    ::close(listen_);
    ::close(stop_);
  }
  FakeBoard(const FakeBoard&) = delete;
  FakeBoard& operator=(const FakeBoard&) = delete;

  std::uint16_t Port() const { return port_; }
  int MostOpenAtOnce() const {
    std::lock_guard lock(mutex_);
    return mostOpen_;
  }
  int Accepted() const {
    std::lock_guard lock(mutex_);
    return accepted_;
  }
  // Waits (bounded) until callers have sent at least `bytes` in all.
  std::string WaitReceived(std::size_t bytes, std::chrono::milliseconds patience = std::chrono::seconds(5)) {
    std::unique_lock lock(mutex_);
    changed_.wait_for(lock, patience, [&] { return received_.size() >= bytes; });
    return received_;
  }

 private:
  struct Client {
    std::chrono::steady_clock::time_point due;
    bool greeted = false;
  };

  void Greet(int fd, Client& c) {
    (void)!::send(fd, banner_.data(), banner_.size(), MSG_NOSIGNAL);
    c.greeted = true;
  }

  void Accept() {
    const int fd = ::accept4(listen_, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
    if (fd < 0) return;
    {
      std::lock_guard lock(mutex_);
      ++accepted_;
    }
    if (behaviour_ == Behaviour::kReset) {
      const linger hard{1, 0};  // close sends RST
      ::setsockopt(fd, SOL_SOCKET, SO_LINGER, &hard, sizeof hard);
      ::close(fd);
      return;
    }
    Client c{std::chrono::steady_clock::now() + delay_};
    if (behaviour_ == Behaviour::kAtOnce) Greet(fd, c);
    // A caller that hung up before this one called is not open any more,
    // though this loop has not read its end yet.
    std::erase_if(clients_, [](const auto& item) {
      char byte = 0;
      if (::recv(item.first, &byte, 1, MSG_PEEK | MSG_DONTWAIT) != 0) return false;
      ::close(item.first);
      return true;
    });
    clients_.emplace(fd, c);
    std::lock_guard lock(mutex_);
    mostOpen_ = std::max(mostOpen_, static_cast<int>(clients_.size()));
  }

  void Drop(int fd) {
    ::close(fd);
    clients_.erase(fd);
  }

  void Serve() {
    const std::string flood(65536, '\x01');
    for (;;) {
      std::vector<pollfd> fds = {{stop_, POLLIN, 0}, {listen_, POLLIN, 0}};
      int timeout = -1;
      const auto now = std::chrono::steady_clock::now();
      for (const auto& [fd, c] : clients_) {
        fds.push_back({fd, static_cast<short>(POLLIN | (behaviour_ == Behaviour::kFlood ? POLLOUT : 0)), 0});
        if (behaviour_ == Behaviour::kSlow && !c.greeted) {
          const auto left = std::chrono::ceil<std::chrono::milliseconds>(c.due - now).count();
          timeout = timeout < 0 ? static_cast<int>(std::max<long long>(left, 0))
                                : std::min(timeout, static_cast<int>(std::max<long long>(left, 0)));
        }
      }
      if (::poll(fds.data(), fds.size(), timeout) < 0) continue;
      if (fds[0].revents) return;
      if (fds[1].revents & POLLIN) Accept();
      for (std::size_t i = 2; i < fds.size(); ++i) {
        const int fd = fds[i].fd;
        auto found = clients_.find(fd);
        if (found == clients_.end()) continue;
        if (fds[i].revents & (POLLIN | POLLHUP | POLLERR)) {
          char buffer[4096];
          const ssize_t got = ::recv(fd, buffer, sizeof buffer, MSG_DONTWAIT);
          if (got < 0 && errno == EAGAIN) continue;
          if (got <= 0) {
            Drop(fd);
            continue;
          }
          std::lock_guard lock(mutex_);
          received_.append(buffer, static_cast<std::size_t>(got));
          changed_.notify_all();
        }
        if (fds[i].revents & POLLOUT) (void)!::send(fd, flood.data(), flood.size(), MSG_NOSIGNAL);
        if (behaviour_ == Behaviour::kSlow && !found->second.greeted &&
            std::chrono::steady_clock::now() >= found->second.due)
          Greet(fd, found->second);
      }
    }
  }

  Behaviour behaviour_;
  std::string banner_;
  std::chrono::milliseconds delay_;
  int listen_ = -1, stop_ = -1;
  std::uint16_t port_ = 0;
  std::map<int, Client> clients_;  // the serving thread's own
  mutable std::mutex mutex_;
  std::condition_variable changed_;
  int mostOpen_ = 0, accepted_ = 0;
  std::string received_;
  std::thread thread_;
};

}  // namespace dialdex::listtool::testing
