#pragma once
// Both ends of a TCP connection on 127.0.0.1, the door's and the caller's,
// closed with the object (an end set to -1 is left alone). With bufferBytes
// the caller's receive buffer and the door's send buffer are that small, so
// that a caller who never reads fills them quickly.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>

namespace dialdex::test_support {

struct LoopbackConnection {
  int door = -1;
  int caller = -1;

  explicit LoopbackConnection(int bufferBytes = 0) {
    const int listener = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    bind(listener, reinterpret_cast<sockaddr*>(&a), sizeof a);
    listen(listener, 1);
    getsockname(listener, reinterpret_cast<sockaddr*>(&a), &len);
    caller = socket(AF_INET, SOCK_STREAM, 0);
    if (bufferBytes > 0) setsockopt(caller, SOL_SOCKET, SO_RCVBUF, &bufferBytes, sizeof bufferBytes);
    connect(caller, reinterpret_cast<sockaddr*>(&a), sizeof a);
    door = accept(listener, nullptr, nullptr);
    if (bufferBytes > 0) setsockopt(door, SOL_SOCKET, SO_SNDBUF, &bufferBytes, sizeof bufferBytes);
    close(listener);
  }
  ~LoopbackConnection() {
    if (door >= 0) close(door);
    if (caller >= 0) close(caller);
  }
  LoopbackConnection(const LoopbackConnection&) = delete;
  LoopbackConnection& operator=(const LoopbackConnection&) = delete;

  // What has come for the caller, without waiting (at most 256 bytes).
  std::string CallerReads() {
    char buf[256];
    ssize_t n = recv(caller, buf, sizeof buf, MSG_DONTWAIT);
    return n > 0 ? std::string(buf, static_cast<std::size_t>(n)) : std::string();
  }
};

}  // namespace dialdex::test_support
