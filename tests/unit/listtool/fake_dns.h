#pragma once
// A name server on a local port for the probe tests, served by a thread of
// its own under poll: it answers A and AAAA questions for the names it is
// given, each after that name's delay, NXDOMAIN for any other name; an
// answer too long for a datagram is truncated there and given whole over
// TCP, as resolvers then ask.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <map>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace dialdex::listtool::testing {

class FakeDns {
 public:
  struct Name {
    std::vector<std::string> addresses;  // IPv4 and IPv6, as text
    std::chrono::milliseconds delay{0};
  };

  // Names in lower case, without a final dot.
  explicit FakeDns(std::map<std::string, Name> names) : names_(std::move(names)) {
    // One port for both: bound for datagrams first, then taken for TCP too.
    for (int attempt = 0; attempt < 20 && port_ == 0; ++attempt) {
      udp_ = ::socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
      sockaddr_in a = Loopback(0);
      socklen_t len = sizeof a;
      ::bind(udp_, reinterpret_cast<sockaddr*>(&a), sizeof a);
      ::getsockname(udp_, reinterpret_cast<sockaddr*>(&a), &len);
      tcp_ = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
      const int one = 1;
      ::setsockopt(tcp_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
      if (::bind(tcp_, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 && ::listen(tcp_, 16) == 0) {
        port_ = ntohs(a.sin_port);
      } else {
        ::close(udp_);
        ::close(tcp_);
      }
    }
    if (port_ == 0) throw std::runtime_error("FakeDns: no port for both UDP and TCP");
    stop_ = ::eventfd(0, EFD_CLOEXEC);
    thread_ = std::thread([this] { Serve(); });
  }
  ~FakeDns() {
    const std::uint64_t one = 1;
    (void)!::write(stop_, &one, sizeof one);
    thread_.join();
    for (auto& [fd, buffer] : clients_) ::close(fd);
    ::close(udp_);
    ::close(tcp_);
    ::close(stop_);
  }
  FakeDns(const FakeDns&) = delete;
  FakeDns& operator=(const FakeDns&) = delete;

  // As the probe's --dns-server takes it.
  std::string Server() const { return "127.0.0.1:" + std::to_string(port_); }
  int Questions() const { return questions_; }

 private:
  using Clock = std::chrono::steady_clock;
  struct Pending {
    Clock::time_point due;
    int tcp = -1;  // the client, or -1 for a datagram to `to`
    sockaddr_in to{};
    std::string bytes;
  };

  static sockaddr_in Loopback(std::uint16_t port) {
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(port);
    return a;
  }
  static void Put16(std::string& out, unsigned value) {
    out += static_cast<char>((value >> 8) & 0xFF);
    out += static_cast<char>(value & 0xFF);
  }
  static unsigned Get16(const std::string& in, std::size_t at) {
    return static_cast<unsigned>(static_cast<unsigned char>(in[at])) << 8 | static_cast<unsigned char>(in[at + 1]);
  }

  // The answer to one question, whole; empty for a message that is none.
  std::string Answer(const std::string& query, std::chrono::milliseconds* delay) {
    if (query.size() < 12 || Get16(query, 4) < 1) return {};
    std::size_t at = 12;
    std::string name;
    while (at < query.size() && query[at] != 0) {
      const auto length = static_cast<unsigned char>(query[at]);
      if (length > 63 || at + 1 + length > query.size()) return {};
      if (!name.empty()) name += '.';
      for (std::size_t i = 0; i < length; ++i) {
        char c = query[at + 1 + i];
        name += c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
      }
      at += 1 + length;
    }
    if (at + 5 > query.size()) return {};
    const unsigned type = Get16(query, at + 1);
    const std::string question = query.substr(12, at + 5 - 12);
    ++questions_;

    const auto found = names_.find(name);
    std::vector<std::array<unsigned char, 16>> records;
    std::size_t width = type == 1 ? 4 : 16;
    if (found != names_.end()) {
      *delay = found->second.delay;
      for (const std::string& text : found->second.addresses) {
        std::array<unsigned char, 16> bytes{};
        if ((type == 1 && inet_pton(AF_INET, text.c_str(), bytes.data()) == 1) ||
            (type == 28 && inet_pton(AF_INET6, text.c_str(), bytes.data()) == 1))
          records.push_back(bytes);
      }
    }
    std::string out = query.substr(0, 2);                 // the id
    const unsigned rd = static_cast<unsigned char>(query[2]) & 0x01;
    Put16(out, 0x8400 | rd << 8 | 0x0080 | (found == names_.end() ? 3 : 0));  // QR AA RD RA, rcode
    Put16(out, 1);
    Put16(out, static_cast<unsigned>(records.size()));
    Put16(out, 0);
    Put16(out, 0);
    out += question;
    for (const auto& bytes : records) {
      Put16(out, 0xC00C);  // the name, pointing at the question's
      Put16(out, type);
      Put16(out, 1);
      Put16(out, 0);
      Put16(out, 60);  // time to live
      Put16(out, static_cast<unsigned>(width));
      out.append(reinterpret_cast<const char*>(bytes.data()), width);
    }
    return out;
  }

  // The header and question alone, marked truncated.
  static std::string Truncated(const std::string& answer, std::size_t questionEnd) {
    std::string out = answer.substr(0, questionEnd);
    out[2] = static_cast<char>(out[2] | 0x02);
    out[6] = out[7] = 0;
    return out;
  }
  static std::size_t QuestionEnd(const std::string& answer) {
    std::size_t at = 12;
    while (at < answer.size() && answer[at] != 0) at += 1 + static_cast<unsigned char>(answer[at]);
    return at + 5;
  }

  void OnDatagram() {
    char buffer[4096];
    sockaddr_in from{};
    socklen_t len = sizeof from;
    const ssize_t got = ::recvfrom(udp_, buffer, sizeof buffer, 0, reinterpret_cast<sockaddr*>(&from), &len);
    if (got <= 0) return;
    std::chrono::milliseconds delay{0};
    std::string answer = Answer(std::string(buffer, static_cast<std::size_t>(got)), &delay);
    if (answer.empty()) return;
    if (answer.size() > 512) answer = Truncated(answer, QuestionEnd(answer));
    pending_.push_back({Clock::now() + delay, -1, from, std::move(answer)});
  }

  void OnClient(int fd) {
    char buffer[4096];
    const ssize_t got = ::recv(fd, buffer, sizeof buffer, MSG_DONTWAIT);
    if (got <= 0) {
      ::close(fd);
      clients_.erase(fd);
      std::erase_if(pending_, [&](const Pending& p) { return p.tcp == fd; });
      return;
    }
    std::string& in = clients_[fd];
    in.append(buffer, static_cast<std::size_t>(got));
    while (in.size() >= 2 && in.size() >= 2 + Get16(in, 0)) {
      const std::string query = in.substr(2, Get16(in, 0));
      in.erase(0, 2 + query.size());
      std::chrono::milliseconds delay{0};
      const std::string answer = Answer(query, &delay);
      if (answer.empty()) continue;
      std::string framed;
      Put16(framed, static_cast<unsigned>(answer.size()));
      pending_.push_back({Clock::now() + delay, fd, {}, framed + answer});
    }
  }

  void SendDue() {
    const auto now = Clock::now();
    std::erase_if(pending_, [&](const Pending& p) {
      if (p.due > now) return false;
      if (p.tcp < 0)
        (void)::sendto(udp_, p.bytes.data(), p.bytes.size(), 0, reinterpret_cast<const sockaddr*>(&p.to), sizeof p.to);
      else
        (void)::send(p.tcp, p.bytes.data(), p.bytes.size(), MSG_NOSIGNAL);  // small enough for the socket's buffer
      return true;
    });
  }

  void Serve() {
    for (;;) {
      std::vector<pollfd> fds = {{stop_, POLLIN, 0}, {udp_, POLLIN, 0}, {tcp_, POLLIN, 0}};
      for (const auto& [fd, buffer] : clients_) fds.push_back({fd, POLLIN, 0});
      int timeout = -1;
      for (const Pending& p : pending_) {
        const auto left = std::max<long long>(
            0, std::chrono::ceil<std::chrono::milliseconds>(p.due - Clock::now()).count());
        timeout = timeout < 0 ? static_cast<int>(left) : std::min(timeout, static_cast<int>(left));
      }
      if (::poll(fds.data(), fds.size(), timeout) < 0) continue;
      if (fds[0].revents) return;
      if (fds[1].revents & POLLIN) OnDatagram();
      if (fds[2].revents & POLLIN) {
        const int fd = ::accept4(tcp_, nullptr, nullptr, SOCK_CLOEXEC);  // blocking sends: an answer goes whole
        if (fd >= 0) clients_[fd];
      }
      for (std::size_t i = 3; i < fds.size(); ++i)
        if (fds[i].revents) OnClient(fds[i].fd);
      SendDue();
    }
  }

  std::map<std::string, Name> names_;
  int udp_ = -1, tcp_ = -1, stop_ = -1;
  std::uint16_t port_ = 0;
  std::map<int, std::string> clients_;  // the serving thread's own, with what each has sent so far
  std::vector<Pending> pending_;
  std::atomic<int> questions_{0};
  std::thread thread_;
};

}  // namespace dialdex::listtool::testing
