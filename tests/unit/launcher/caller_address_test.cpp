/*
 * Exercises the search for a caller's remote address at three depths: one line of the kernel's
 * connection table, the inode of a live socket, and the socket another process has as descriptor
 * 0. Connect and InodeOf supply real loopback connections and their inodes, so the last two tests
 * run against the kernel's own tables. Wherever no remote address can be found, the expected
 * answer is an empty string.
 */
#include "launcher/caller_address.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

using namespace dialdex::launcher;

namespace {

// Closes its descriptor at the end of the scope. A copy would close the same number twice, so pass
// it, and Call, by pointer or reference.
struct Fd {
  int fd = -1;
  ~Fd() {
    if (fd >= 0) ::close(fd);
  }
};

// A connection over the loopback address of `family`: both ends.
struct Call {
  Fd caller, accepted;
};
// One thread can play both ends because the kernel completes the connect against the listen
// backlog before accept4 is called. False means that a step failed, for example where the family
// has no loopback address.
bool Connect(int family, Call* call) {
  Fd listener{::socket(family, SOCK_STREAM | SOCK_CLOEXEC, 0)};
  call->caller.fd = ::socket(family, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_storage at{};
  socklen_t size = family == AF_INET6 ? sizeof(sockaddr_in6) : sizeof(sockaddr_in);
  if (family == AF_INET6) {
    auto* a = reinterpret_cast<sockaddr_in6*>(&at);
    a->sin6_family = AF_INET6;
    a->sin6_addr = in6addr_loopback;
  } else {
    auto* a = reinterpret_cast<sockaddr_in*>(&at);
    a->sin_family = AF_INET;
    a->sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  }
  auto* sa = reinterpret_cast<sockaddr*>(&at);
  // The port is still 0 at bind, so the kernel picks a free one. getsockname then writes it back
  // into the address that connect uses, so this order matters.
  if (::bind(listener.fd, sa, size) != 0 || ::listen(listener.fd, 1) != 0 || ::getsockname(listener.fd, sa, &size) != 0 ||
      ::connect(call->caller.fd, sa, size) != 0)
    return false;
  call->accepted.fd = ::accept4(listener.fd, nullptr, nullptr, SOCK_CLOEXEC);
  return call->accepted.fd >= 0;
}

ino_t InodeOf(int fd) {
  struct stat st {};
  return ::fstat(fd, &st) == 0 ? st.st_ino : 0;
}

// Lines as the kernel writes them; the socket asked for is inode 4242.
TEST(RemoteAddressOfConnection, TheLineOfTheSocketGivesItsRemoteAddress) {
  const char* tail = " 01 00000000:00000000 00:00000000 00000000  1000        0 ";
  // Each 32-bit word of an address is printed with its bytes reversed: 1764330A reads backwards as
  // 0A 33 64 17, which is 10.51.100.23. IPv6 has four such words, so B80D0120 begins 2001:db8, and
  // an IPv4-mapped address comes back in dotted form. Another inode, an all-zero remote end, a bad
  // hex digit, a seven-digit address and the heading line all give nothing.
  const std::pair<std::string, const char*> cases[] = {
      {std::string("   3: 0100007F:0913 0100007F:A2C4") + tail + "4242 1 0000000000000000 20 4 30 10 -1", "127.0.0.1"},
      {std::string("   3: 0100007F:0913 1764330A:A2C4") + tail + "4242 1 0", "10.51.100.23"},
      {std::string("   3: 0100007F:0913 0100007F:A2C4") + tail + "4243 1 0", ""},
      {std::string("   3: 0100007F:0913 00000000:0000") + tail + "4242 1 0", ""},
      {std::string("   1: 00000000000000000000000001000000:0913 00000000000000000000000001000000:B1F0") + tail + "4242",
       "::1"},
      {std::string("   1: 00000000000000000000000001000000:0913 0000000000000000FFFF00001764330A:B1F0") + tail + "4242",
       "10.51.100.23"},
      {std::string("   1: 00000000000000000000000001000000:0913 B80D0120000000000000000007000000:B1F0") + tail + "4242", "2001:db8::7"},
      {std::string("   3: 0100007F:0913 0100007G:A2C4") + tail + "4242", ""},
      {std::string("   3: 0100007F:0913 100007F:A2C4") + tail + "4242", ""},
      {"  sl  local_address rem_address   st tx_queue rx_queue tr tm->when retrnsmt   uid  timeout inode", ""},
      {"", ""},
  };
  for (const auto& [line, address] : cases) EXPECT_EQ(RemoteAddressOfConnection(line, 4242), address) << line;
}

TEST(ConnectionPeer, TheKernelsTablesNameTheCallerOfASocket) {
  Call v4;
  ASSERT_TRUE(Connect(AF_INET, &v4));
  EXPECT_EQ(ConnectionPeer(InodeOf(v4.accepted.fd)), "127.0.0.1");
  Call v6;
  // A machine without IPv6 loopback skips this part instead of failing.
  if (Connect(AF_INET6, &v6)) {
    EXPECT_EQ(ConnectionPeer(InodeOf(v6.accepted.fd)), "::1");
  }
  int pair[2];
  ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair), 0);
  Fd a{pair[0]}, b{pair[1]};
  EXPECT_EQ(ConnectionPeer(InodeOf(a.fd)), "") << "a local socket is no connection";
  EXPECT_EQ(ConnectionPeer(InodeOf(v4.accepted.fd), "/nonexistent"), "");
}

// A server that keeps the caller's socket as its descriptor 0 while its
// child runs, as telnetd does: the child finds the caller through it.
TEST(StdinConnectionPeer, ThePeerOfTheSocketAnotherProcessHasOnItsStdin) {
  for (bool tcp : {true, false}) {
    SCOPED_TRACE(tcp ? "a connection" : "a local socket");
    Call call;
    int pair[2] = {-1, -1};
    if (tcp) {
      ASSERT_TRUE(Connect(AF_INET, &call));
    } else {
      ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair), 0);
      // Handing both ends to call lets its destructors close them, as for a connection.
      call.accepted.fd = pair[0];
      call.caller.fd = pair[1];
    }
    int ready[2];
    ASSERT_EQ(::pipe2(ready, O_CLOEXEC), 0);
    const pid_t server = ::fork();
    if (server == 0) {
      ::dup2(call.accepted.fd, 0);
      (void)!::write(ready[1], "r", 1);
      ::pause();
      _exit(0);
    }
    ::close(ready[1]);
    char c = 0;
    // The byte arrives only after the child has put the socket on descriptor 0, so the lookup
    // cannot run too early. With the parent's write end closed, a child that died first gives a
    // read of 0, not a hang.
    ASSERT_EQ(::read(ready[0], &c, 1), 1);
    ::close(ready[0]);
    EXPECT_EQ(StdinConnectionPeer(server), tcp ? "127.0.0.1" : "");
    ::kill(server, SIGKILL);
    ::waitpid(server, nullptr, 0);
  }
  EXPECT_EQ(StdinConnectionPeer(1), "") << "init serves no caller";
}

}  // namespace
