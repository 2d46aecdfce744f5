// The probe against local boards of every kind: it keeps its bounds (time
// per board, connections at once, bytes read and sent back), answers telnet
// by refusing, and each board's record is the end of its own probe.
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <map>

#include "list/address_book.h"
#include "listtool/banner_reader.h"
#include "listtool/probe.h"
#include "listtool/probe_command.h"
#include "list/reachability.h"
#include "support/temp_dir.h"
#include "unit/door/list_records.h"
#include "unit/door/record_helpers.h"
#include "unit/listtool/fake_board.h"

namespace dialdex::listtool {
namespace {

using namespace std::chrono_literals;
using testing::Behaviour;
using testing::FakeBoard;

// What one probe reported, and its place in the order in which the probes ended.
struct Outcome {
  ProbeResult result;
  int order = 0;  // 1 for the first probe to end
};

// Runs the probes and gathers their results by position in targets, since they end in any order.
// The callback changes the map and the counter without a lock, so it relies on RunProbes calling
// it for one result at a time.
std::map<std::size_t, Outcome> Probe(const std::vector<ProbeTarget>& targets, ProbeLimits limits) {
  std::map<std::size_t, Outcome> ended;
  int order = 0;
  RunProbes(targets, limits, [&](std::size_t index, const ProbeResult& r) {
    EXPECT_FALSE(ended.contains(index)) << "a board ended twice";
    ended[index] = {r, ++order};
  });
  return ended;
}

TEST(Probe, EachKindOfBoardWithinItsBounds) {
  FakeBoard atOnce(Behaviour::kAtOnce), slow(Behaviour::kSlow, "SSH-2.0-Slow_1.0\r\n", 300ms),
      silent(Behaviour::kSilent), reset(Behaviour::kReset), flood(Behaviour::kFlood);
  // The failure is compared by its beginning only. The two times bound how long that probe may
  // take by itself.
  struct Case {
    const char* what;
    ProbeTarget target;
    bool up;
    std::string banner, failure;
    std::chrono::milliseconds atLeast, atMost;
  };
  // Long enough for the slow board's 300 ms, and short enough to sit out in full, which the silent
  // board forces the probe to do.
  const auto timeout = 1500ms;
  // Up means that the connection was accepted, so a silent board counts as up once the timeout has
  // passed. The tab and the bell in the greeting are dropped and not replaced by blanks, hence
  // "Welcometo". The flood holds no printable text, so its banner is empty, and its upper bound of
  // 1000 ms shows that the limit on bytes ended it before the timeout could.
  const Case cases[] = {
      {"answers at once", {"127.0.0.1", atOnce.Port(), true}, true, "Welcometo Alpha BBS", "", 0ms, 1000ms},
      {"answers slowly", {"127.0.0.1", slow.Port(), false}, true, "SSH-2.0-Slow_1.0", "", 300ms, 1400ms},
      {"accepts and stays silent", {"127.0.0.1", silent.Port(), true}, true, "", "", timeout, timeout + 500ms},
      {"refuses", {"127.0.0.1", testing::ClosedPort(), true}, false, "", "connection refused", 0ms, 1000ms},
      {"resets", {"127.0.0.1", reset.Port(), true}, false, "", "connection reset by peer", 0ms, 1000ms},
      {"floods", {"127.0.0.1", flood.Port(), true}, true, "", "", 0ms, 1000ms},
      {"has no such name", {"no-such-host.invalid", 23, true}, false, "", "name lookup failed", 0ms, timeout},
  };
  std::vector<ProbeTarget> targets;
  for (const Case& c : cases) targets.push_back(c.target);
  const auto start = std::chrono::steady_clock::now();
  // Sixteen jobs for seven boards, so none has to wait for another and the total stays close to
  // one timeout.
  const auto ended = Probe(targets, {16, timeout});
  EXPECT_LT(std::chrono::steady_clock::now() - start, timeout + 1s) << "all at once, each bounded";
  // Has to stop the test on failure, because the loop below looks up every index with at(), which
  // throws for a missing one.
  ASSERT_EQ(ended.size(), std::size(cases));
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    const Case& c = cases[i];
    const ProbeResult& r = ended.at(i).result;
    SCOPED_TRACE(c.what);
    EXPECT_EQ(r.up, c.up) << r.failure;
    EXPECT_EQ(r.banner, c.banner);
    EXPECT_EQ(r.failure.rfind(c.failure, 0), 0u) << r.failure;
    EXPECT_GE(r.took, c.atLeast);
    EXPECT_LE(r.took, c.atMost);
  }
  // Asked to DO ECHO and told it WILL SGA, the probe refuses both.
  EXPECT_EQ(atOnce.WaitReceived(6), "\xFF\xFC\x01\xFF\xFE\x03");
  // This board was probed with telnet off. All probes have ended by now, so it looks at what has
  // arrived without waiting.
  EXPECT_TRUE(slow.WaitReceived(1, 0ms).empty()) << "no telnet answers on ssh";
}

// A silent board holds every connection for the full timeout, which makes the rounds countable:
// ten boards by three jobs is 3 + 3 + 3 + 1, so four rounds of 300 ms or 1200 ms at least. A peak
// of exactly 3 shows both that the limit holds and that all the jobs are used.
TEST(Probe, NeverMoreThanItsJobsOpenAtOnce) {
  FakeBoard silent(Behaviour::kSilent);
  const std::vector<ProbeTarget> targets(10, ProbeTarget{"127.0.0.1", silent.Port(), true});
  const auto start = std::chrono::steady_clock::now();
  const auto ended = Probe(targets, {3, 300ms});
  const auto took = std::chrono::steady_clock::now() - start;
  EXPECT_EQ(ended.size(), 10u);
  EXPECT_EQ(silent.Accepted(), 10);
  EXPECT_EQ(silent.MostOpenAtOnce(), 3);
  EXPECT_GE(took, 4 * 300ms) << "ten in rounds of three";
  EXPECT_LT(took, 4 * 300ms + 1s);
}

TEST(Probe, StaysWithinTheDescriptorLimit) {
  FakeBoard silent(Behaviour::kSilent);
  constexpr int kRoom = 5;  // descriptors over what the probing process holds and keeps for its files
  // The descriptor limit applies to a whole process, so the probing runs in a child. The board's
  // serving thread stays in the parent, where the lowered limit does not reach it.
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {  // its own limit, apart from the board's descriptors
    int open = 0;
    // Asking for the flags of a descriptor fails if it is not open, so this counts the ones the
    // child inherited.
    for (int fd = 0; fd < 4096; ++fd) open += fcntl(fd, F_GETFD) != -1;
    rlimit low{};
    getrlimit(RLIMIT_NOFILE, &low);
    // With 10 descriptors open, for example, the limit becomes 10 + 8 + 5 = 23, which leaves five
    // for connections although 64 jobs are asked for below.
    low.rlim_cur = static_cast<rlim_t>(open + 8 + kRoom);
    // The code 100 cannot be mistaken for a result, as the count of boards that are up is at most
    // 12.
    if (setrlimit(RLIMIT_NOFILE, &low) != 0) _exit(100);
    int up = 0;
    RunProbes(std::vector<ProbeTarget>(12, ProbeTarget{"127.0.0.1", silent.Port(), true}), {64, 200ms},
              [&](std::size_t, const ProbeResult& r) { up += r.up; });
    // Leaves without running destructors. The one of FakeBoard would write to the stop event
    // shared with the parent, ending the server there, and would join a thread that does not exist
    // in the child. The count travels as the exit status, which has room for 12.
    _exit(up);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 12) << "no board counted down for want of a descriptor";
  EXPECT_LE(silent.MostOpenAtOnce(), kRoom);
  EXPECT_EQ(silent.Accepted(), 12);
}

// Twenty rounds over 256 options at three bytes each make 15360 bytes of requests, DO in the even
// rounds and WILL in the odd ones. Only the first two rounds may be answered, 2 * 256 * 3 = 1536
// bytes, so a board cannot make the probe send without end.
TEST(BannerReader, AFloodOfRequestsGetsEachRefusalOnceAndReadingStops) {
  BannerReader reader(true);
  std::string requests;
  for (int round = 0; round < 20; ++round)
    for (int option = 0; option < 256; ++option)
      requests += std::string{'\xFF', static_cast<char>(round % 2 ? 0xFB : 0xFD), static_cast<char>(option)};
  const std::string reply = reader.Feed(requests);
  EXPECT_EQ(reply.size(), 2u * 256u * 3u) << "one WONT and one DONT per option, never more";
  EXPECT_TRUE(reader.Done());
  // The count stops at the limit even though a single call to Feed was given all the requests.
  EXPECT_EQ(reader.BytesRead(), kBannerReadLimit);
  EXPECT_EQ(reader.FirstLine(), "");
}

TEST(BannerReader, KeepsTheFirstLineOfTextOnly) {
  struct Case {
    bool telnet;
    std::string bytes, line;
    bool done;
  };
  // Blank lines are skipped, but blanks at the start of a line are kept. On telnet a doubled IAC
  // stands for one 0xFF byte; with telnet off the same bytes pass through as text and only the
  // control character goes. Some literals are split because a letter such as "a" or "c" would
  // otherwise be read as part of the hex escape before it.
  const Case cases[] = {
      {true, "\r\n\r\n  Hello\r\nsecond", "  Hello", true},
      {true, "\xFF\xFA\x18\x01\xFF\xF0" "after sub\n", "after sub", true},
      {true, "IAC\xFF\xFF doubled\n", "IAC\xFF doubled", true},
      {true, "\x1B[1;31mred\x1B[0m and \x1B" "cplain\r", "red and plain", true},
      {false, "\xFF\xFD\x01raw\n", "\xFF\xFDraw", true},
      {true, "no line end yet", "no line end yet", false},
      {true, std::string(500, 'x'), std::string(kBannerLimit, 'x'), true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bytes);
    BannerReader reader(c.telnet);
    reader.Feed(c.bytes);
    EXPECT_EQ(reader.FirstLine(), c.line);
    // A line without its end is readable but not done, as more of it may follow; a line that
    // reaches kBannerLimit is done without one.
    EXPECT_EQ(reader.Done(), c.done);
  }
}

TEST(ProbeList, EachBoardsRecordIsItsOwnProbesEnd) {
  test_support::TempDir dir;
  FakeBoard atOnce(Behaviour::kAtOnce), silent(Behaviour::kSilent);
  const std::uint16_t refused = testing::ClosedPort();
  door::testing::WriteFile(dir.Prefix() + "DIALDEX.DAT",
                           door::testing::Bytes({door::testing::Named("SILENT", "1"), door::testing::Named("UP", "2"),
                                                 door::testing::Named("DOWN", "3"),
                                                 door::testing::Named("NO ADDRESS", "4")}));
  // Addresses are tied to boards by name. NO ADDRESS gets no line, so it must be counted in the
  // summary but neither probed nor recorded.
  door::testing::WriteFile(dir.Prefix() + "DIALDEX.ADR",
                           "SILENT\ttelnet://127.0.0.1:" + std::to_string(silent.Port()) + "\r\n" +
                               "UP\ttelnet://127.0.0.1:" + std::to_string(atOnce.Port()) + "\r\n" +
                               "DOWN\ttelnet://127.0.0.1:" + std::to_string(refused) + "\r\n");
  // DOWN has failed twice since the 1st; UP was down before.
  door::testing::WriteFile(dir.Prefix() + "DIALDEX.RCH",
                           "DOWN\t2026-12-02T00:00:00Z\t2026-11-30T00:00:00Z\t2026-12-01T00:00:00Z\t2\told banner\r\n"
                           "UP\t2026-12-02T00:00:00Z\t-\t2026-12-01T00:00:00Z\t5\t\r\n");
  std::ostringstream out, err;
  // Taken just before and after the run to bracket the recorded time of the check, which cannot be
  // known exactly.
  const std::time_t before = std::time(nullptr);
  EXPECT_EQ(ProbeList(dir.Prefix(), {16, 800ms}, false, out, err), 0) << err.str();
  const std::time_t after = std::time(nullptr);

  const std::string text = out.str();
  const std::size_t up = text.find("up    UP  telnet://"), down = text.find("down  DOWN  telnet://"),
                    quiet = text.find("up    SILENT  telnet://");
  ASSERT_NE(up, std::string::npos) << text;
  ASSERT_NE(down, std::string::npos) << text;
  ASSERT_NE(quiet, std::string::npos) << text;
  // The silent board is first in the list but ends only after its 800 ms, so its line must come
  // after the other two. The order of those two is left open.
  EXPECT_GT(quiet, std::max(up, down)) << "lines come as probes end:\n" << text;
  EXPECT_NE(text.find("\"Welcometo Alpha BBS\""), std::string::npos) << text;
  EXPECT_NE(text.find("connection refused (3 failures since 2026-12-01)"), std::string::npos) << text;
  EXPECT_NE(text.find("3 boards probed: 2 up, 1 down; 1 without an address\n"), std::string::npos) << text;

  // Read back from the file, so these checks cover what was saved and not only what was printed.
  const list::ReachabilityRead read = list::LoadReachability(dir.Prefix());
  EXPECT_TRUE(read.problems.empty());
  ASSERT_EQ(read.book.size(), 3u) << "nothing for the board without an address";
  const list::Reachability& u = read.book.at("UP");
  EXPECT_GE(u.checked, before);
  EXPECT_LE(u.checked, after);
  // One success clears the past: the five failures and the start of the outage go back to 0, and
  // the time last seen up becomes the time of this check.
  EXPECT_EQ(u.seenUp, u.checked);
  EXPECT_EQ(u.failures, 0);
  EXPECT_EQ(u.downSince, 0);
  EXPECT_EQ(u.banner, "Welcometo Alpha BBS");
  const list::Reachability& d = read.book.at("DOWN");
  // The two failures on file and this one make three. The start of the outage stays at the first
  // failure, and the time last seen up is left alone.
  EXPECT_EQ(d.failures, 3);
  EXPECT_EQ(list::FormatUtc(d.downSince), "2026-12-01T00:00:00Z");
  EXPECT_EQ(list::FormatUtc(d.seenUp), "2026-11-30T00:00:00Z");
  EXPECT_EQ(d.banner, "old banner") << "a failure keeps the banner last seen";
  // A board that accepts but says nothing is recorded as up, with an empty banner and no failure.
  EXPECT_EQ(read.book.at("SILENT").banner, "");
  EXPECT_EQ(read.book.at("SILENT").failures, 0);
}

}  // namespace
}  // namespace dialdex::listtool
