// The relay between a caller and a child program's ptys when the child stops
// reading its input: the caller is held back by the line's own buffers, not
// by a store that grows with all it sends, the relay sleeps meanwhile, and
// once the child reads again every byte reaches it in order and a hang-up of
// the caller in the meantime is seen.
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstddef>
#include <string>
#include <string_view>

#include "platform/terminal/child_relay.h"

using namespace dialdex::platform;

namespace {

char PatternAt(std::size_t i) { return static_cast<char>(i % 251); }

TEST(ChildRelay, ACallerAheadOfTheChildWaitsOnTheLineAndItsHangUpIsSeenOnceTheChildReads) {
  int line[2];  // line[0] the relay's end, line[1] the caller's
  ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, line), 0);
  ::fcntl(line[1], F_SETFL, O_NONBLOCK);
  ChildRelay relay;
  ASSERT_TRUE(relay.Open());
  // The child's own copies of its ends: it holds them and reads nothing yet.
  const int childIn = ::dup(relay.ChildInput());
  const int childOut = ::dup(relay.ChildOutput());
  ::fcntl(childIn, F_SETFL, O_NONBLOCK);

  std::size_t sent = 0, taken = 0;
  const ChildRelay::CallerSide side{[&](std::string& forChild) {
                                      char buffer[4096];
                                      const ssize_t n = ::read(line[0], buffer, sizeof buffer);
                                      if (n <= 0) return false;
                                      taken += static_cast<std::size_t>(n);
                                      forChild.append(buffer, static_cast<std::size_t>(n));
                                      return true;
                                    },
                                    [](std::string_view) { return true; }};
  auto send = [&] {
    char buffer[4096];
    for (;;) {
      for (std::size_t i = 0; i < sizeof buffer; ++i) buffer[i] = PatternAt(sent + i);
      const ssize_t n = ::write(line[1], buffer, sizeof buffer);
      if (n <= 0) return;
      sent += static_cast<std::size_t>(n);
    }
  };

  // A caller sending all it can, far more than the relay keeps.
  for (int i = 0; i < 600; ++i) {
    send();
    ASSERT_TRUE(relay.Relay(line[0], 1, side));
  }
  EXPECT_LT(taken, 512u * 1024) << "the relay took all the caller sent";
  EXPECT_GT(sent, taken) << "the line's buffers hold the rest";
  const auto start = std::chrono::steady_clock::now();
  EXPECT_TRUE(relay.Relay(line[0], 200, side));
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(150)) << "the relay did not wait";

  // The caller hangs up with its bytes still in the line; the child reads.
  ::close(line[1]);
  std::size_t got = 0;
  bool inOrder = true, callerGone = false;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (!callerGone && std::chrono::steady_clock::now() < deadline) {
    char buffer[4096];
    for (ssize_t n; (n = ::read(childIn, buffer, sizeof buffer)) > 0;) {
      for (ssize_t k = 0; k < n; ++k) inOrder = inOrder && buffer[k] == PatternAt(got + static_cast<std::size_t>(k));
      got += static_cast<std::size_t>(n);
    }
    callerGone = !relay.Relay(line[0], 10, side);
  }
  EXPECT_TRUE(callerGone);
  EXPECT_EQ(taken, sent) << "everything the caller sent before hanging up was taken";
  EXPECT_TRUE(inOrder);
  EXPECT_GT(got, 0u);
  ::close(childIn);
  ::close(childOut);
  ::close(line[0]);
}

}  // namespace
