#include "listtool/probe.h"

#include <arpa/inet.h>
#include <ares.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <utility>

#include "list/public_address.h"
#include "listtool/banner_reader.h"

namespace dialdex::listtool {
namespace {

using Clock = std::chrono::steady_clock;

constexpr std::size_t kReplyLimit = 1024;  // telnet refusals queued at most
constexpr std::size_t kReadChunk = 4096;
constexpr std::size_t kDescriptorsKept = 12;  // for the result's files and the resolver

// Sole owner of a descriptor; -1 means none, so a moved-from or closed Socket closes nothing a
// second time.
class Socket {
 public:
  Socket() = default;
  explicit Socket(int fd) : fd_(fd) {}
  Socket(Socket&& o) noexcept : fd_(std::exchange(o.fd_, -1)) {}
  Socket& operator=(Socket&& o) noexcept {
    if (this != &o) {
      Close();
      fd_ = std::exchange(o.fd_, -1);
    }
    return *this;
  }
  ~Socket() { Close(); }
  int Fd() const { return fd_; }
  void Close() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
  }

 private:
  int fd_ = -1;
};

struct Address {
  sockaddr_storage storage{};
  socklen_t length = 0;
  const sockaddr* Get() const { return reinterpret_cast<const sockaddr*>(&storage); }
};

struct Slot;

// A name lookup in flight. It outlives its board when the board's deadline
// comes first: c-ares answers it later (or at the end of the run), and the
// answer then goes nowhere.
struct Lookup {
  Slot* slot = nullptr;
  const ProbeLimits* limits = nullptr;
};

enum class Stage { kLookup, kConnecting, kReading };

// One board being probed.
struct Slot {
  std::size_t index = 0;
  const ProbeTarget* target = nullptr;
  Clock::time_point started, deadline;
  Stage stage = Stage::kLookup;
  Lookup* lookup = nullptr;
  std::vector<Address> addresses;  // the public ones (all with allowPrivate), at most kMostAddressesTried
  std::size_t found = 0;           // addresses the name gave
  std::size_t next = 0;            // the address to try after the current one
  Socket socket;
  std::chrono::milliseconds took{0};
  std::string failure;
  std::optional<BannerReader> reader;
  std::string reply;  // telnet refusals not yet sent
  std::optional<ProbeResult> result;  // set when the probe has ended
};

std::string ErrnoText(int error) {
  if (error == ETIMEDOUT) return "timed out";
  std::string text = std::strerror(error);  // "Connection refused" reads as the lines' own words
  if (!text.empty() && text[0] >= 'A' && text[0] <= 'Z') text[0] = static_cast<char>(text[0] - 'A' + 'a');
  return text;
}

std::chrono::milliseconds Since(Clock::time_point t) {
  return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - t);
}

void End(Slot& s, bool up, std::string failure = {}, bool refused = false) {
  ProbeResult r;
  r.up = up;
  r.refused = refused;
  r.banner = s.reader ? s.reader->FirstLine() : std::string();
  r.failure = up ? std::string() : std::move(failure);
  r.took = up ? s.took : Since(s.started);
  s.socket.Close();
  if (s.lookup != nullptr) s.lookup->slot = nullptr;
  s.lookup = nullptr;
  s.result = std::move(r);
}

void EndDown(Slot& s, std::string failure) {
  if (s.addresses.size() == kMostAddressesTried && s.found > kMostAddressesTried)  // the bound cut the list
    failure += " (the first " + std::to_string(s.addresses.size()) + " of " + std::to_string(s.found) +
               " addresses tried)";
  End(s, false, std::move(failure));
}

void Connected(Slot& s, const ProbeLimits& limits) {
  s.stage = Stage::kReading;
  s.took = Since(s.started);
  // Up is decided here; the banner is only what the board says while it is
  // waited for.
  s.deadline = Clock::now() + limits.bannerWait;
  if (limits.bannerWait.count() <= 0) End(s, true);
}

// Starts a connect to the next address; ends the slot when none is left.
void ConnectNext(Slot& s, const ProbeLimits& limits) {
  while (s.next < s.addresses.size()) {
    const Address& a = s.addresses[s.next++];
    Socket sock(::socket(a.Get()->sa_family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
    if (sock.Fd() < 0) {
      s.failure = ErrnoText(errno);
      continue;
    }
    const int done = ::connect(sock.Fd(), a.Get(), a.length);
    if (done == 0 || errno == EINPROGRESS) {
      s.socket = std::move(sock);
      s.stage = Stage::kConnecting;
      if (done == 0) Connected(s, limits);
      return;
    }
    s.failure = ErrnoText(errno);
  }
  EndDown(s, s.failure.empty() ? "no address to connect to" : s.failure);
}

std::string LookupFailure(int status) {
  std::string text = ares_strerror(status);
  if (!text.empty() && text[0] >= 'A' && text[0] <= 'Z') text[0] = static_cast<char>(text[0] - 'A' + 'a');
  return "name lookup failed: " + text;
}

// The addresses the name gave, judged one by one: only public ones are
// kept unless the sysop allows the others, and at most a few.
void TakeAddresses(Slot& s, const ProbeLimits& limits, const std::vector<Address>& found) {
  std::optional<list::AddressKind> refusedKind;  // the first address refused
  s.found = found.size();
  for (const Address& a : found) {
    if (const list::AddressKind kind = list::KindOf(a.Get()); !limits.allowPrivate && kind != list::AddressKind::kPublic) {
      if (!refusedKind) refusedKind = kind;
      continue;
    }
    if (s.addresses.size() < kMostAddressesTried) s.addresses.push_back(a);
  }
  if (s.addresses.empty()) {
    if (refusedKind) End(s, false, std::string(kRefusedText) + " (" + std::string(list::KindName(*refusedKind)) + ")", true);
    else End(s, false, "name lookup failed: no address");
    return;
  }
  ConnectNext(s, limits);
}

void OnLookedUp(Slot& s, const ProbeLimits& limits, int status, const ares_addrinfo* info) {
  if (status != ARES_SUCCESS) {
    End(s, false, LookupFailure(status));
    return;
  }
  std::vector<Address> found;
  for (const ares_addrinfo_node* n = info != nullptr ? info->nodes : nullptr; n != nullptr; n = n->ai_next) {
    if ((n->ai_family != AF_INET && n->ai_family != AF_INET6) || n->ai_addrlen > sizeof(sockaddr_storage)) continue;
    Address a;
    std::memcpy(&a.storage, n->ai_addr, n->ai_addrlen);
    a.length = static_cast<socklen_t>(n->ai_addrlen);
    found.push_back(a);
  }
  TakeAddresses(s, limits, found);
}

// A literal address needs no lookup (and c-ares would send a dotted IPv4
// address to the name server as a name); nor does a name of this machine,
// which is loopback wherever it is looked up.
std::vector<Address> AddressesWithoutLookup(const ProbeTarget& t) {
  const auto literal = [&](const char* text) {
    Address a;
    auto* v4 = reinterpret_cast<sockaddr_in*>(&a.storage);
    if (inet_pton(AF_INET, text, &v4->sin_addr) == 1) {
      v4->sin_family = AF_INET;
      v4->sin_port = htons(t.port);
      a.length = sizeof(sockaddr_in);
      return std::optional<Address>(a);
    }
    a = Address{};
    auto* v6 = reinterpret_cast<sockaddr_in6*>(&a.storage);
    if (inet_pton(AF_INET6, text, &v6->sin6_addr) == 1) {
      v6->sin6_family = AF_INET6;
      v6->sin6_port = htons(t.port);
      a.length = sizeof(sockaddr_in6);
      return std::optional<Address>(a);
    }
    return std::optional<Address>();
  };
  if (const auto a = literal(t.host.c_str())) return {*a};
  if (list::KindOfHost(t.host) == list::AddressKind::kLoopback) return {*literal("127.0.0.1"), *literal("::1")};
  return {};
}

// The run's one resolver. c-ares tells which of its sockets it wants
// watched; they join the boards' sockets in the same poll.
class Resolver {
 public:
  explicit Resolver(const ProbeLimits& limits) : limits_(limits) {
    ares_library_init(ARES_LIB_INIT_ALL);
    ares_options options{};
    options.sock_state_cb = &Resolver::SocketState;
    options.sock_state_cb_data = this;
    // A second try at half the board's time, so one lost datagram is not a
    // dead name; c-ares doubles the wait for it, so the board's own deadline
    // ends a name that does not answer.
    options.timeout = static_cast<int>(std::max<long long>(100, limits.timeout.count() / 2));
    options.tries = 2;
    status_ = ares_init_options(&channel_, &options, ARES_OPT_SOCK_STATE_CB | ARES_OPT_TIMEOUTMS | ARES_OPT_TRIES);
    if (status_ != ARES_SUCCESS) channel_ = nullptr;
    if (status_ == ARES_SUCCESS && !limits.dnsServer.empty())
      status_ = ares_set_servers_ports_csv(channel_, limits.dnsServer.c_str());
  }
  ~Resolver() {
    // Lookups still in flight are answered now, with ARES_EDESTRUCTION, while
    // lookups_ still holds them.
    if (channel_ != nullptr) ares_destroy(channel_);
    ares_library_cleanup();
  }
  Resolver(const Resolver&) = delete;
  Resolver& operator=(const Resolver&) = delete;

  void Start(Slot& s) {
    if (const std::vector<Address> known = AddressesWithoutLookup(*s.target); !known.empty()) {
      TakeAddresses(s, limits_, known);
      return;
    }
    if (status_ != ARES_SUCCESS) {
      End(s, false, LookupFailure(status_));
      return;
    }
    lookups_.push_back(std::make_unique<Lookup>(Lookup{&s, &limits_}));
    s.lookup = lookups_.back().get();
    ares_addrinfo_hints hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    // Unsorted: sorting would open a socket for each of a name's addresses.
    hints.ai_flags = ARES_AI_NUMERICSERV | ARES_AI_NOSORT;
    const std::string port = std::to_string(s.target->port);
    // May answer at once (the hosts file).
    ares_getaddrinfo(channel_, s.target->host.c_str(), port.c_str(), &hints, &Resolver::Answered, s.lookup);
  }

  void AddPollFds(std::vector<pollfd>& fds) const {
    for (const auto& [fd, events] : sockets_) fds.push_back({fd, events, 0});
  }
  void Serve(const pollfd& p) {
    if (p.revents == 0) return;
    const bool read = (p.revents & (POLLIN | POLLERR | POLLHUP)) != 0, write = (p.revents & POLLOUT) != 0;
    ares_process_fd(channel_, read ? p.fd : ARES_SOCKET_BAD, write ? p.fd : ARES_SOCKET_BAD);
  }
  // c-ares's own time-outs and retries.
  void ServeTimeouts() {
    if (channel_ != nullptr) ares_process_fd(channel_, ARES_SOCKET_BAD, ARES_SOCKET_BAD);
  }
  std::optional<Clock::time_point> NextTimeout() const {
    if (channel_ == nullptr) return std::nullopt;
    timeval tv{};
    if (ares_timeout(channel_, nullptr, &tv) == nullptr) return std::nullopt;
    return Clock::now() + std::chrono::seconds(tv.tv_sec) + std::chrono::microseconds(tv.tv_usec);
  }

 private:
  static void SocketState(void* data, ares_socket_t fd, int readable, int writable) {
    auto* self = static_cast<Resolver*>(data);
    if (!readable && !writable) self->sockets_.erase(fd);
    else self->sockets_[fd] = static_cast<short>((readable ? POLLIN : 0) | (writable ? POLLOUT : 0));
  }
  static void Answered(void* arg, int status, int /*timeouts*/, ares_addrinfo* info) {
    const auto* lookup = static_cast<Lookup*>(arg);
    if (lookup->slot != nullptr && status != ARES_EDESTRUCTION)
      OnLookedUp(*lookup->slot, *lookup->limits, status, info);
    if (info != nullptr) ares_freeaddrinfo(info);
  }

  const ProbeLimits& limits_;
  ares_channel channel_ = nullptr;
  int status_ = ARES_SUCCESS;
  std::map<int, short> sockets_;
  std::vector<std::unique_ptr<Lookup>> lookups_;
};

void OnConnectReady(Slot& s, const ProbeLimits& limits) {
  int error = 0;
  socklen_t length = sizeof error;
  if (getsockopt(s.socket.Fd(), SOL_SOCKET, SO_ERROR, &error, &length) != 0) error = errno;
  if (error != 0) {
    s.failure = ErrnoText(error);
    s.socket.Close();
    ConnectNext(s, limits);
    return;
  }
  Connected(s, limits);
}

// Takes one chunk per round. Poll reports the socket again while bytes remain, so one talkative
// board cannot hold up the others.
void OnReadable(Slot& s) {
  char buffer[kReadChunk];
  const ssize_t got = ::recv(s.socket.Fd(), buffer, sizeof buffer, 0);
  if (got < 0) {
    if (errno == EAGAIN || errno == EINTR) return;
    // A reset before the board said anything: nothing there answers callers.
    if (s.reader->BytesRead() == 0) End(s, false, ErrnoText(errno));
    else End(s, true);
    return;
  }
  // An orderly close counts as up, even with no byte received.
  if (got == 0) {
    End(s, true);
    return;
  }
  std::string more = s.reader->Feed(std::string_view(buffer, static_cast<std::size_t>(got)));
  // A batch is queued whole or dropped whole: with 1000 bytes waiting, 30 more would make 1030,
  // over 1024, and are left out.
  if (s.reply.size() + more.size() <= kReplyLimit) s.reply += more;
  if (s.reader->Done()) {
    // The refusals still owed go out if the socket takes them now; the probe
    // waits for nothing more.
    if (!s.reply.empty()) (void)::send(s.socket.Fd(), s.reply.data(), s.reply.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
    End(s, true);
  }
}

void OnWritable(Slot& s) {
  const ssize_t sent = ::send(s.socket.Fd(), s.reply.data(), s.reply.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
  // After a partial send the rest stays queued and EventsOf asks for POLLOUT again.
  if (sent > 0) s.reply.erase(0, static_cast<std::size_t>(sent));
  else if (sent < 0 && errno != EAGAIN && errno != EINTR) End(s, true);  // it had answered: up
}

void OnDeadline(Slot& s) {
  switch (s.stage) {
    case Stage::kLookup: End(s, false, "name lookup timed out"); break;
    case Stage::kConnecting: EndDown(s, "timed out"); break;
    case Stage::kReading: End(s, true); break;  // silent, or slower than the wait with its first line
  }
}

short EventsOf(const Slot& s) {
  if (s.stage == Stage::kConnecting) return POLLOUT;
  if (s.stage == Stage::kLookup) return 0;
  return static_cast<short>(POLLIN | (s.reply.empty() ? 0 : POLLOUT));
}

void Serve(Slot& s, short revents, const ProbeLimits& limits) {
  if (s.stage == Stage::kConnecting) {
    if (revents & (POLLOUT | POLLERR | POLLHUP)) OnConnectReady(s, limits);
    return;
  }
  if (s.stage != Stage::kReading) return;
  if (revents & (POLLIN | POLLERR | POLLHUP)) OnReadable(s);
  if (!s.result && (revents & POLLOUT)) OnWritable(s);
}

int PollTimeout(const std::vector<std::unique_ptr<Slot>>& open, std::optional<Clock::time_point> resolver) {
  Clock::time_point soonest = resolver.value_or(Clock::time_point::max());
  for (const auto& s : open) soonest = std::min(soonest, s->deadline);
  if (soonest == Clock::time_point::max()) return 60'000;
  const auto left = std::chrono::ceil<std::chrono::milliseconds>(soonest - Clock::now()).count();
  return static_cast<int>(std::clamp<long long>(left, 0, 60'000));
}

// Sockets beyond the descriptor limit would fail as "too many open files"
// and count against boards that are up; a few are kept for the files the
// results are written through and the resolver's sockets.
std::size_t JobsWithinFileLimit(int jobs) {
  std::size_t n = static_cast<std::size_t>(std::max(1, jobs));
  rlimit limit{};
  if (getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) return n;
  std::error_code error;
  std::size_t open = 0;
  for (auto it = std::filesystem::directory_iterator("/proc/self/fd", error);
       !error && it != std::filesystem::directory_iterator(); it.increment(error))
    ++open;
  const auto cur = static_cast<std::size_t>(limit.rlim_cur);
  const std::size_t free = cur > open + kDescriptorsKept ? cur - open - kDescriptorsKept : 1;
  return std::min(n, free);
}

bool Readable(int fd) {
  pollfd p{fd, POLLIN, 0};
  return ::poll(&p, 1, 0) > 0;
}

}  // namespace

bool RunProbes(const std::vector<ProbeTarget>& targets, const ProbeLimits& limits, const ProbeEnded& ended) {
  const std::size_t jobs = JobsWithinFileLimit(limits.jobs);
  std::vector<std::unique_ptr<Slot>> open;
  Resolver resolver(limits);  // after `open`: gone first, so its late answers find no board
  std::size_t nextTarget = 0;
  auto finishEnded = [&] {
    std::erase_if(open, [&](const std::unique_ptr<Slot>& s) {
      if (!s->result) return false;
      ended(s->index, *s->result);
      return true;
    });
  };
  while (nextTarget < targets.size() || !open.empty()) {
    if (limits.stopFd >= 0 && Readable(limits.stopFd)) return false;
    while (open.size() < jobs && nextTarget < targets.size()) {
      auto s = std::make_unique<Slot>();
      s->index = nextTarget;
      s->target = &targets[nextTarget++];
      s->started = Clock::now();
      s->deadline = s->started + limits.timeout;
      s->reader.emplace(s->target->telnet);
      Slot& slot = *s;
      open.push_back(std::move(s));
      resolver.Start(slot);
      finishEnded();
    }
    if (open.empty()) continue;
    std::vector<pollfd> fds;
    for (const auto& s : open) fds.push_back({s->socket.Fd(), EventsOf(*s), 0});
    const std::size_t resolverFrom = fds.size();
    resolver.AddPollFds(fds);
    if (limits.stopFd >= 0) fds.push_back({limits.stopFd, POLLIN, 0});
    if (::poll(fds.data(), fds.size(), PollTimeout(open, resolver.NextTimeout())) < 0 && errno != EINTR) {
      for (auto& s : open) End(*s, false, ErrnoText(errno));
    } else {
      for (std::size_t i = resolverFrom; i < fds.size(); ++i)
        if (fds[i].fd != limits.stopFd) resolver.Serve(fds[i]);
      resolver.ServeTimeouts();
      const auto now = Clock::now();
      for (std::size_t i = 0; i < open.size(); ++i) {
        Slot& s = *open[i];
        if (!s.result && i < resolverFrom && fds[i].revents != 0) Serve(s, fds[i].revents, limits);
        if (!s.result && now >= s.deadline) OnDeadline(s);
      }
    }
    finishEnded();
  }
  return true;
}

}  // namespace dialdex::listtool
