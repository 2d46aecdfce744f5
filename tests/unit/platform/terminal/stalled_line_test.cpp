// A caller who stops reading while the line stays up: once the line has
// taken nothing for its bound, the door ends as on a hang-up (Halt(1) on the
// next key wait), on the telnet socket and on a pty alike, and a child
// program writing to such a caller is ended as on a hang-up too.
#include <arpa/inet.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <pty.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>

#include "platform/pc/child_program.h"
#include "platform/pc/halt.h"
#include "platform/terminal/caller_line.h"
#include "platform/terminal/line_write.h"
#include "platform/terminal/telnet_line.h"
#include "platform/terminal/terminal.h"
#include "support/exit_code.h"
#include "support/loopback_connection.h"
#include "support/script_file.h"
#include "support/temp_dir.h"

using namespace dialdex::platform;
using Clock = std::chrono::steady_clock;

namespace {

constexpr std::chrono::milliseconds kBound{400};

long long MsSince(Clock::time_point start) {
  return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
}

// A loopback connection with small buffers, so a caller who never reads
// fills them quickly.
struct StalledSocket : dialdex::test_support::LoopbackConnection {
  StalledSocket() : LoopbackConnection(4096) {}
};

// A pty whose master (the host's side) nobody reads.
struct StalledPty {
  int master = -1, slave = -1;
  StalledPty() { openpty(&master, &slave, nullptr, nullptr, nullptr); }
  ~StalledPty() {
    close(slave);
    close(master);
  }
};

struct LineCase {
  const char* what;
  std::function<std::unique_ptr<CallerLine>()> make;
};

// Whole screens, each unlike the one before, until the line is full.
void PresentScreens(Terminal& term, int count) {
  ScreenState state;
  for (int n = 0; n < count; ++n) {
    for (Cell& c : state.grid.cells) c.ch = static_cast<std::uint8_t>('A' + n % 26);
    term.Present(state);
  }
}

int HaltCode(Terminal& term) {
  return dialdex::test_support::ExitCodeOf([&] {
    for (int i = 0; i < 20; ++i) term.NextByte(100);
  });
}

TEST(StalledLine, ACallerWhoStopsReadingEndsTheDoorWithinTheBound) {
  StalledSocket socket;
  StalledPty pty;
  ASSERT_GE(socket.door, 0);
  ASSERT_GE(pty.slave, 0);
  const LineCase cases[] = {
      {"telnet socket", [&] { return std::make_unique<TelnetLine>(socket.door, kBound); }},
      {"stdio pty", [&] { return std::make_unique<StdioLine>(pty.slave, pty.slave, "", kBound); }},
  };
  for (const LineCase& c : cases) {
    SCOPED_TRACE(c.what);
    Terminal term(c.make());
    const auto start = Clock::now();
    PresentScreens(term, 400);  // some 800 kB: far more than either line holds
    const long long took = MsSince(start);
    EXPECT_GE(took, kBound.count());
    EXPECT_LT(took, 5000) << "more than one bound's wait";
    EXPECT_LT(term.BytesSent(), 400u * 2000u) << "the screens were all taken: nothing stalled";
    EXPECT_EQ(HaltCode(term), 1);
  }
}

// The door's own writer on a pty and on a pipe: the bytes reach the far end
// in order, a far end that takes nothing stops it within the deadline, and
// the descriptor it shares with the host never turns non-blocking (a host or
// a shell reading it after the door would take EAGAIN for the end).
TEST(StalledLine, TheLineWriterNeverBlocksAndLeavesTheSharedDescriptorAsItWas) {
  StalledPty pty;
  int pipeEnds[2] = {-1, -1};
  ASSERT_EQ(::pipe(pipeEnds), 0);
  struct Case {
    const char* what;
    int door, far;
  };
  for (const Case& c : {Case{"pty", pty.slave, pty.master}, Case{"pipe", pipeEnds[1], pipeEnds[0]}}) {
    SCOPED_TRACE(c.what);
    LineWriter writer(c.door);
    ASSERT_EQ(writer.WriteBefore("hello", Clock::now() + kBound), 5);
    char got[8] = {};
    ASSERT_EQ(::read(c.far, got, sizeof got), 5);
    EXPECT_STREQ(got, "hello");

    const std::string chunk(4096, 'x');
    const auto start = Clock::now();
    ssize_t n = 0;
    while ((n = writer.WriteBefore(chunk, Clock::now() + kBound)) > 0) {
      EXPECT_EQ(::fcntl(c.door, F_GETFL) & O_NONBLOCK, 0);
    }
    EXPECT_EQ(n, -1);
    EXPECT_EQ(errno, ETIMEDOUT);
    EXPECT_LT(MsSince(start), 5000);
    EXPECT_EQ(::fcntl(c.door, F_GETFL) & O_NONBLOCK, 0);
  }
  ::close(pipeEnds[0]);
  ::close(pipeEnds[1]);
}

// A transfer driver writing to a caller who stopped reading: its relay
// stops within the bound and the child is ended as on a hang-up, whatever
// the child's own quiet bound (which its endless writing never trips).
TEST(StalledLine, AChildWritingToACallerWhoStopsReadingIsEndedAsOnAHangUp) {
  namespace fs = std::filesystem;
  const dialdex::test_support::TempDir dir{"stalled-child"};
  const std::string script = dir / "child.sh";
  dialdex::test_support::WriteScript(script, "#!/bin/sh\nexec yes 0123456789abcdef0123456789abcdef\n");
  StalledSocket socket;
  ASSERT_GE(socket.door, 0);
  Terminal term(std::make_unique<TelnetLine>(socket.door, kBound));
  const auto start = Clock::now();
  const ChildOutcome outcome = RunChildProgram(script, "", &term, std::nullopt, -1, std::chrono::seconds(60));
  EXPECT_EQ(outcome.end, ChildEnd::kHangUp);
  EXPECT_LT(MsSince(start), 10000);
  EXPECT_EQ(HaltCode(term), 1);
}

}  // namespace
