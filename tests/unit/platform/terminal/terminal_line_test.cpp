// The terminal's present path on a line that is still sending: a socket the
// test reads from, or does not.
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <string>

#include "platform/terminal/output_queue.h"
#include "platform/terminal/terminal.h"

using namespace dialdex::platform;

namespace {

struct SocketPair {
  SocketPair() { EXPECT_EQ(socketpair(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK, 0, fd), 0); }
  ~SocketPair() {
    close(fd[0]);
    close(fd[1]);
  }
  // Everything the far end has been sent so far.
  std::string Drain() {
    std::string got;
    char buffer[4096];
    for (ssize_t n; (n = read(fd[1], buffer, sizeof buffer)) > 0;) got.append(buffer, static_cast<std::size_t>(n));
    return got;
  }
  int fd[2] = {-1, -1};
};

ScreenState With(std::string_view word, int row) {
  ScreenState s;
  for (std::size_t i = 0; i < word.size(); ++i) s.grid.At(static_cast<int>(i) + 1, row).ch = static_cast<std::uint8_t>(word[i]);
  return s;
}

struct TerminalLine : ::testing::Test {
  SocketPair line, keys;
  Terminal terminal{keys.fd[0], line.fd[0]};
};

TEST_F(TerminalLine, KeysTypedWhileTheLineIsBusyGoOutAsOneDifference) {
  terminal.PresentBeforeKeyWait(With("ALPHA", 1));
  const auto first = terminal.BytesSent();
  EXPECT_GT(first, 0u) << "an idle line gets the picture at once";
  ASSERT_GT(QueuedOutputBytes(line.fd[0]), 0u) << "nobody has read it yet";

  terminal.PresentBeforeKeyWait(With("BRAVO", 5));
  terminal.PresentBeforeKeyWait(With("CHARLIE", 10));
  EXPECT_EQ(terminal.BytesSent(), first) << "held while the line is still sending";

  EXPECT_NE(line.Drain().find("ALPHA"), std::string::npos);
  EXPECT_EQ(terminal.NextByte(100), std::nullopt);  // the wait for a key sends what was held
  const std::string after = line.Drain();
  EXPECT_NE(after.find("CHARLIE"), std::string::npos);
  EXPECT_EQ(after.find("BRAVO"), std::string::npos) << "the picture in between never went out";
}

TEST_F(TerminalLine, AnyOtherWaitSendsAtOnceBusyOrNot) {
  terminal.PresentBeforeKeyWait(With("ALPHA", 1));
  const auto first = terminal.BytesSent();
  terminal.PresentBeforeKeyWait(With("BRAVO", 5));
  terminal.Present(With("CHARLIE", 10));  // a delay, a lock retry, a child or the end follows
  EXPECT_GT(terminal.BytesSent(), first);
  const std::string wire = line.Drain();
  EXPECT_NE(wire.find("CHARLIE"), std::string::npos);
  EXPECT_EQ(wire.find("BRAVO"), std::string::npos);
}

}  // namespace
