/*
 * Checks when a drop file's handle is accepted as the caller's socket and left open for the
 * program started next. Both functions must agree on the descriptor or on -1.
 */
#include "launcher/caller_socket.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>

using namespace dialdex::launcher;

namespace {

DropFile Drop(CommType type, long handle) {
  DropFile d;
  d.commType = type;
  d.handle = handle;
  return d;
}

TEST(CallerSocket, OnlyATelnetLineNamingAnOpenSocketIsPassed) {
  int sockets[2];
  ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, sockets), 0);
  int pipeFds[2];
  ASSERT_EQ(pipe2(pipeFds, O_CLOEXEC), 0);
  // Closing a fresh duplicate yields a number known not to be open; nothing opened later in the
  // test can reuse it.
  const int closed = dup(pipeFds[0]);
  close(closed);
  struct Case {
    const char* what;
    DropFile drop;
    int expect;
  };
  // 1L << 40 cut down to 32 bits would be 0, a valid descriptor number, so the range has to be
  // checked before narrowing.
  const Case cases[] = {
      {"telnet, a socket", Drop(CommType::kTelnet, sockets[0]), sockets[0]},
      {"telnet, a pipe", Drop(CommType::kTelnet, pipeFds[0]), -1},
      {"telnet, not open", Drop(CommType::kTelnet, closed), -1},
      {"telnet, out of range", Drop(CommType::kTelnet, 1L << 40), -1},
      {"serial, a socket", Drop(CommType::kSerial, sockets[0]), -1},
      {"local, a socket", Drop(CommType::kLocal, sockets[0]), -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(CallerSocket(c.drop), c.expect);
    EXPECT_EQ(PassCallerSocket(c.drop), c.expect);
    if (c.expect >= 0) {
      // The socket was created with close-on-exec set, so a clear flag here is the work of
      // PassCallerSocket.
      EXPECT_EQ(fcntl(c.expect, F_GETFD) & FD_CLOEXEC, 0) << "the socket must stay open across exec";
    }
  }
  for (int fd : {sockets[0], sockets[1], pipeFds[0], pipeFds[1]}) close(fd);
}

}  // namespace
