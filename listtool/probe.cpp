/*
 * Probes TCP services side by side in one thread. RunProbes fills a window of open slots from the
 * targets in order, then polls until a socket is ready or a deadline is near. A slot works through
 * its resolved addresses until one connects, then reads until the banner reader is done, the peer
 * closes or time is up. Every one of these routes finishes in End, which stores the slot's result;
 * a stored result is what tells the loop to report the slot and drop it.
 */
#include "listtool/probe.h"

#include <netdb.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <memory>
#include <optional>
#include <utility>

#include "listtool/banner_reader.h"

namespace dialdex::listtool {
namespace {

using Clock = std::chrono::steady_clock;

constexpr std::size_t kReplyLimit = 1024;  // telnet refusals queued at most
constexpr std::size_t kReadChunk = 4096;

struct AddrInfoDeleter {
  void operator()(addrinfo* a) const { freeaddrinfo(a); }
};
using AddrList = std::unique_ptr<addrinfo, AddrInfoDeleter>;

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

// One board being probed.
struct Slot {
  // Position in the targets, handed back to the callback because probes end out of order.
  std::size_t index = 0;
  Clock::time_point started, deadline;
  // Owns the nodes that `next` points into, so it has to live as long as addresses are still being
  // tried.
  AddrList addresses;
  const addrinfo* next = nullptr;  // the address to try after the current one
  Socket socket;
  bool connected = false;
  // Why the latest address failed; reported only when no further address is left.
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

// Down results carry a failure text, up results an empty one. Closing the socket here gives its
// descriptor back at once, before the slot itself is dropped.
void End(Slot& s, bool up, std::string failure = {}) {
  ProbeResult r;
  r.up = up;
  r.banner = s.reader ? s.reader->FirstLine() : std::string();
  r.failure = up ? std::string() : std::move(failure);
  r.took = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - s.started);
  s.socket.Close();
  s.result = std::move(r);
}

// Starts a connect to the next address; ends the slot when none is left.
void ConnectNext(Slot& s) {
  while (s.next != nullptr) {
    const addrinfo* a = s.next;
    // Moved on before the attempt, so a failure that shows only later, in OnConnectReady, goes on
    // with the following address instead of repeating this one.
    s.next = a->ai_next;
    Socket sock(::socket(a->ai_family, a->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, a->ai_protocol));
    if (sock.Fd() < 0) {
      s.failure = ErrnoText(errno);
      continue;
    }
    // A connect that succeeds at once is treated like one in progress: `connected` stays false,
    // the next poll finds the socket writable, and OnConnectReady sets it.
    if (::connect(sock.Fd(), a->ai_addr, a->ai_addrlen) == 0 || errno == EINPROGRESS) {
      s.socket = std::move(sock);
      return;
    }
    s.failure = ErrnoText(errno);
  }
  End(s, false, s.failure.empty() ? "no address to connect to" : s.failure);
}

void Start(Slot& s, const ProbeTarget& t, const ProbeLimits& limits) {
  s.started = Clock::now();
  // Set once per board: all its addresses share this deadline, and moving to the next one does not
  // renew it.
  s.deadline = s.started + limits.timeout;
  s.reader.emplace(t.telnet);
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  // Without a socket type the lookup could list the same address once for each type.
  hints.ai_socktype = SOCK_STREAM;
  hints.ai_flags = AI_NUMERICSERV | AI_ADDRCONFIG;
  addrinfo* found = nullptr;
  const std::string port = std::to_string(t.port);
  if (int e = getaddrinfo(t.host.c_str(), port.c_str(), &hints, &found); e != 0) {
    End(s, false, std::string("name lookup failed: ") + gai_strerror(e));
    return;
  }
  s.addresses.reset(found);
  s.next = found;
  ConnectNext(s);
}

void OnConnectReady(Slot& s) {
  int error = 0;
  socklen_t length = sizeof error;
  // Writable only means the connect has ended; SO_ERROR says whether it succeeded.
  if (getsockopt(s.socket.Fd(), SOL_SOCKET, SO_ERROR, &error, &length) != 0) error = errno;
  if (error != 0) {
    s.failure = ErrnoText(error);
    s.socket.Close();
    ConnectNext(s);
    return;
  }
  s.connected = true;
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
  if (s.connected) End(s, true);  // silent, or slower than the deadline with its first line
  else End(s, false, "timed out");
}

// A pending connect reports its end as writable. Later POLLOUT is asked for only with a reply
// queued, since an idle socket is nearly always writable and poll would return at once, over and
// over.
short EventsOf(const Slot& s) {
  if (!s.connected) return POLLOUT;
  return static_cast<short>(POLLIN | (s.reply.empty() ? 0 : POLLOUT));
}

void Serve(Slot& s, short revents) {
  if (!s.connected) {
    if (revents & (POLLOUT | POLLERR | POLLHUP)) OnConnectReady(s);
    // These events belong to the connect; the slot may by now hold a new socket for another
    // address, which they say nothing about.
    return;
  }
  if (revents & (POLLIN | POLLERR | POLLHUP)) OnReadable(s);
  // OnReadable may have ended the slot and closed its socket, hence the look at the result first.
  if (!s.result && (revents & POLLOUT)) OnWritable(s);
}

int PollTimeout(const std::vector<std::unique_ptr<Slot>>& open) {
  Clock::time_point soonest = Clock::time_point::max();
  for (const auto& s : open) soonest = std::min(soonest, s->deadline);
  // Rounded up: 0.4 ms left becomes 1, where 0 would make the loop spin until the deadline. A
  // deadline already past is clamped to 0, because poll takes a negative timeout as no limit.
  const auto left = std::chrono::ceil<std::chrono::milliseconds>(soonest - Clock::now()).count();
  return static_cast<int>(std::clamp<long long>(left, 0, 60'000));
}

// Sockets beyond the descriptor limit would fail as "too many open files"
// and count against boards that are up; a few are kept for the files each
// result is written through.
std::size_t JobsWithinFileLimit(int jobs) {
  constexpr std::size_t kKeptForFiles = 8;
  // At least one job, or RunProbes could never open a slot and would loop forever.
  std::size_t n = static_cast<std::size_t>(std::max(1, jobs));
  rlimit limit{};
  if (getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) return n;
  std::error_code error;
  std::size_t open = 0;
  for (auto it = std::filesystem::directory_iterator("/proc/self/fd", error);
       !error && it != std::filesystem::directory_iterator(); it.increment(error))
    ++open;
  const auto cur = static_cast<std::size_t>(limit.rlim_cur);
  // With a limit of 1024 and 4 descriptors open, 1012 are free. The comparison comes before the
  // subtraction because unsigned values would wrap; a limit too tight still allows one probe.
  const std::size_t free = cur > open + kKeptForFiles ? cur - open - kKeptForFiles : 1;
  return std::min(n, free);
}

}  // namespace

void RunProbes(const std::vector<ProbeTarget>& targets, const ProbeLimits& limits, const ProbeEnded& ended) {
  const std::size_t jobs = JobsWithinFileLimit(limits.jobs);
  std::vector<std::unique_ptr<Slot>> open;
  std::size_t nextTarget = 0;
  auto finishEnded = [&] {
    // The result is passed on just before its slot is erased, so each target is reported once.
    std::erase_if(open, [&](const std::unique_ptr<Slot>& s) {
      if (!s->result) return false;
      ended(s->index, *s->result);
      return true;
    });
  };
  while (nextTarget < targets.size() || !open.empty()) {
    while (open.size() < jobs && nextTarget < targets.size()) {
      auto s = std::make_unique<Slot>();
      s->index = nextTarget;
      Start(*s, targets[nextTarget++], limits);
      open.push_back(std::move(s));
      // Start can end a slot at once, for example on a failed lookup; sweeping here frees its
      // place for the next target.
      finishEnded();
    }
    if (open.empty()) continue;
    std::vector<pollfd> fds;
    // fds[i] belongs to open[i], so no slot may be erased until the loop below has run.
    for (const auto& s : open) fds.push_back({s->socket.Fd(), EventsOf(*s), 0});
    if (::poll(fds.data(), fds.size(), PollTimeout(open)) < 0 && errno != EINTR) {
      for (auto& s : open) End(*s, false, ErrnoText(errno));
    } else {
      const auto now = Clock::now();
      for (std::size_t i = 0; i < open.size(); ++i) {
        Slot& s = *open[i];
        if (fds[i].revents != 0) Serve(s, fds[i].revents);
        // Checked after serving, so bytes that arrived by the deadline still count. An interrupted
        // poll leaves every revents at 0, and then only deadlines are handled.
        if (!s.result && now >= s.deadline) OnDeadline(s);
      }
    }
    finishEnded();
  }
}

}  // namespace dialdex::listtool
