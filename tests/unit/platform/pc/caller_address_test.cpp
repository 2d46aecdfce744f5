/*
 * Checks PeerAddress on real sockets: a TCP connection over loopback gives the peer's address as
 * text, while a Unix socket, a listener and an invalid descriptor give an empty string.
 */
#include "platform/pc/caller_address.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace dialdex::platform {
namespace {

// RAII for the descriptors of one test.
struct Fd {
  int fd;
  // Closes the descriptor when an ASSERT leaves the test early, too; a negative one was never
  // opened.
  ~Fd() {
    if (fd >= 0) ::close(fd);
  }
};

TEST(PeerAddress, AnInternetSocketGivesItsPeerAnythingElseNothing) {
  Fd listener{::socket(AF_INET, SOCK_STREAM, 0)};
  ASSERT_GE(listener.fd, 0);
  sockaddr_in at{};
  at.sin_family = AF_INET;
  at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ASSERT_EQ(::bind(listener.fd, reinterpret_cast<sockaddr*>(&at), sizeof at), 0);
  ASSERT_EQ(::listen(listener.fd, 1), 0);
  socklen_t size = sizeof at;
  // The bind asked for port 0, which lets the system pick a free one; this reads the chosen port
  // back into the address that connect uses.
  ASSERT_EQ(::getsockname(listener.fd, reinterpret_cast<sockaddr*>(&at), &size), 0);
  Fd caller{::socket(AF_INET, SOCK_STREAM, 0)};
  // Returns before accept is called, because the system completes the connection in the listener's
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

}  // namespace
}  // namespace dialdex::platform
