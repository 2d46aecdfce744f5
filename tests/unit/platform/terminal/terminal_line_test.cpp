// The terminal's present path on a line that is still sending: a socket the
// test reads from, or does not.
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <string>

#include "platform/terminal/output_queue.h"
#include "platform/terminal/terminal.h"
#include "support/bbs_terminal_model.h"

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

// On a slow line a long difference goes in parts of about what the line takes
// in a quarter second, each sent once the one before can have left, and the
// parts together draw the whole picture.
TEST_F(TerminalLine, ALongDifferenceOnASlowLineGoesInParts) {
  constexpr long kBps = 19200;                      // 1920 bytes a second
  constexpr std::size_t kSlice = 1920 / 4;          // what a quarter second takes
  terminal.SetLineSpeed(kBps);
  dialdex::test_support::BbsTerminalModel model;
  terminal.PresentBeforeKeyWait(With("ALPHA", 1));  // the first picture waits for nothing
  model.Feed(line.Drain());

  ScreenState page;  // every row but the last changes: some 1900 bytes
  for (int row = 1; row <= 24; ++row)
    for (int c = 1; c <= kScreenColumns; ++c)
      page.grid.At(c, row).ch = static_cast<std::uint8_t>('A' + (row * 7 + c * 3) % 26);
  page.cursorColumn = 10;
  page.cursorRow = 25;
  terminal.PresentBeforeKeyWait(page);

  std::vector<std::size_t> parts;
  const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (!model.Differences(page).empty() && std::chrono::steady_clock::now() < giveUp) {
    const auto before = terminal.BytesSent();
    EXPECT_EQ(terminal.NextByte(20), std::nullopt);
    if (terminal.BytesSent() > before) parts.push_back(terminal.BytesSent() - before);
    model.Feed(line.Drain());
  }
  EXPECT_EQ(model.Differences(page), "");
  EXPECT_EQ(model.FaultText(), "");
  ASSERT_FALSE(parts.empty());
  std::size_t total = 0;
  for (std::size_t n : parts) total += n;
  EXPECT_GT(total, 3 * kSlice) << "a difference long enough to need parts";
  EXPECT_GE(parts.size(), total / (2 * kSlice)) << "parts of about a slice each";
  // A part is the rows that fit the slice, and the row that reaches past it.
  EXPECT_LE(*std::max_element(parts.begin(), parts.end()), kSlice + 2 * kScreenColumns);
}

}  // namespace
