/*
 * Checks that a caller's address comes out as one plain numeric spelling, or as an empty string
 * where there is none. The socket tests make real loopback connections on a port the kernel picks
 * and hand the accepted end to PeerAddress. PeerOfCallFrom does this for either address family and
 * returns setup failures as texts in angle brackets, which the IPv6 test reads to skip where there
 * is no loopback. ParsedAddress gets only text and needs no network.
 */
#include "platform/pc/caller_address.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>
#include <utility>

namespace dialdex::platform {
namespace {

// RAII for the descriptors of one test.
struct Fd {
  // Owned by this object; a negative value, from a call that failed, is not closed.
  int fd;
  ~Fd() {
    if (fd >= 0) ::close(fd);
  }
};

TEST(PeerAddress, AnInternetSocketGivesItsPeerAnythingElseNothing) {
  Fd listener{::socket(AF_INET, SOCK_STREAM, 0)};
  ASSERT_GE(listener.fd, 0);
  sockaddr_in at{};
  at.sin_family = AF_INET;
  // The port stays 0 from the initialiser, which lets the kernel choose a free one.
  at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ASSERT_EQ(::bind(listener.fd, reinterpret_cast<sockaddr*>(&at), sizeof at), 0);
  ASSERT_EQ(::listen(listener.fd, 1), 0);
  socklen_t size = sizeof at;
  // Writes the chosen port back into `at`, which the connect below needs.
  ASSERT_EQ(::getsockname(listener.fd, reinterpret_cast<sockaddr*>(&at), &size), 0);
  Fd caller{::socket(AF_INET, SOCK_STREAM, 0)};
  // Returns before accept is called, because the kernel completes the connection in the listener's
  // queue; one thread is enough.
  ASSERT_EQ(::connect(caller.fd, reinterpret_cast<sockaddr*>(&at), sizeof at), 0);
  Fd accepted{::accept(listener.fd, nullptr, nullptr)};
  ASSERT_GE(accepted.fd, 0);
  EXPECT_EQ(PeerAddress(accepted.fd), "127.0.0.1");

  int pair[2];
  ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, pair), 0);
  Fd a{pair[0]}, b{pair[1]};
  EXPECT_EQ(PeerAddress(a.fd), "") << "a local socket has no address to log";
  EXPECT_EQ(PeerAddress(listener.fd), "") << "not connected";
  EXPECT_EQ(PeerAddress(-1), "");
}


// One connection from `from` to a listener on `on` (port chosen by the
// kernel): the accepted end's peer as the log shows it.
std::string PeerOfCallFrom(int family, const char* on, const char* from) {
  Fd listener{::socket(family, SOCK_STREAM, 0)};
  Fd caller{::socket(family, SOCK_STREAM, 0)};
  sockaddr_in6 at6{};
  sockaddr_in at4{};
  sockaddr* at = family == AF_INET6 ? reinterpret_cast<sockaddr*>(&at6) : reinterpret_cast<sockaddr*>(&at4);
  socklen_t size = family == AF_INET6 ? sizeof at6 : sizeof at4;
  if (family == AF_INET6) {
    // Turned off before bind, so that a listener on "::" takes IPv4 callers whatever the system's
    // default.
    int off = 0;
    ::setsockopt(listener.fd, IPPROTO_IPV6, IPV6_V6ONLY, &off, sizeof off);
    at6.sin6_family = AF_INET6;
    if (::inet_pton(AF_INET6, on, &at6.sin6_addr) != 1) return "<bad listener address>";
  } else {
    at4.sin_family = AF_INET;
    if (::inet_pton(AF_INET, on, &at4.sin_addr) != 1) return "<bad listener address>";
  }
  if (::bind(listener.fd, at, size) != 0 || ::listen(listener.fd, 1) != 0 || ::getsockname(listener.fd, at, &size) != 0)
    return "<no listener: IPv6 off?>";
  // Replaces only the address; the port from getsockname stays. `from` is the address the caller
  // connects to, and over loopback it is also the one the caller comes from. The IPv4 path does
  // not read it.
  if (family == AF_INET6 && ::inet_pton(AF_INET6, from, &at6.sin6_addr) != 1) return "<bad caller address>";
  if (::connect(caller.fd, at, size) != 0) return "<no connection>";
  Fd accepted{::accept(listener.fd, nullptr, nullptr)};
  return PeerAddress(accepted.fd);
}

TEST(PeerAddress, IPv6CallersAndIPv4CallersOfADualStackListener) {
  const std::string v6 = PeerOfCallFrom(AF_INET6, "::1", "::1");
  if (v6.rfind("<no listener", 0) == 0) GTEST_SKIP() << "no IPv6 loopback here";
  EXPECT_EQ(v6, "::1");
  EXPECT_EQ(PeerOfCallFrom(AF_INET6, "::", "::ffff:127.0.0.1"), "127.0.0.1") << "an IPv4 caller shown as one";
}

// Whatever a variable holds, only an address is shown, and in one spelling.
TEST(ParsedAddress, AnAddressIsWrittenAgainAnythingElseIsNothing) {
  // Accepted text is rewritten: lower case, zeros shortened, an IPv4-mapped address as plain IPv4.
  // A port, a zone, a blank or any other extra character refuses the whole text, and so do too few
  // parts (1.2.3) or one above 255.
  const std::pair<const char*, const char*> cases[] = {
      {"192.0.2.7", "192.0.2.7"},
      {"2001:DB8:0:0::7", "2001:db8::7"},
      {"::ffff:198.51.100.23", "198.51.100.23"},
      {"::1", "::1"},
      {"", ""},
      {"caller.example.org", ""},
      {"192.0.2.7:2323", ""},
      {" 192.0.2.7", ""},
      {"192.0.2.7\n2026-12-25T09:00:00 node 1 dialdex: forged", ""},
      {"\x1b[2J192.0.2.7", ""},
      {"1.2.3", ""},
      {"300.1.1.1", ""},
      {"fe80::1%eth0", ""},
  };
  for (const auto& [text, shown] : cases) EXPECT_EQ(ParsedAddress(text), shown) << text;
}

}  // namespace
}  // namespace dialdex::platform
