// The probe against local boards of every kind: it keeps its bounds (time
// per board, connections at once, addresses per name, bytes read and sent
// back), decides up at the connection, answers telnet by refusing, connects
// to no address a public board cannot have unless allowed, looks names up
// beside the connections, and writes the run's results once.
#include <fcntl.h>
#include <sys/eventfd.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <map>

#include "list/address_book.h"
#include "listtool/banner_reader.h"
#include "listtool/probe.h"
#include "door/zoom_address.h"
#include "listtool/probe_command.h"
#include "list/reachability.h"
#include "support/temp_dir.h"
#include "unit/door/list_records.h"
#include "unit/door/record_helpers.h"
#include "unit/listtool/fake_board.h"
#include "unit/listtool/fake_dns.h"

namespace dialdex::listtool {
namespace {

using namespace std::chrono_literals;
using testing::Behaviour;
using testing::FakeBoard;
using testing::FakeDns;

// What one board's probe reported, and when. The table and slow-name tests need the moment as well
// as the result, to tell a board that waited from one that did not.
struct Outcome {
  ProbeResult result;
  int order = 0;  // 1 for the first probe to end
  std::chrono::milliseconds at{0};  // from the start of the run
};

// The local boards are on loopback: allowed unless a test says otherwise.
ProbeLimits Limits(int jobs, std::chrono::milliseconds timeout, std::chrono::milliseconds bannerWait = 300ms,
                   const std::string& dns = {}) {
  ProbeLimits l;
  l.jobs = jobs;
  l.timeout = timeout;
  l.bannerWait = bannerWait;
  l.allowPrivate = true;
  l.dnsServer = dns;
  return l;
}

// Runs the probes to the end and files each result under its index in `targets`, so a test can
// look a board up whatever order they ended in. The callback writes to locals of this function,
// which works because the run is over when RunProbes returns.
std::map<std::size_t, Outcome> Probe(const std::vector<ProbeTarget>& targets, ProbeLimits limits) {
  std::map<std::size_t, Outcome> ended;
  int order = 0;
  // One clock serves the whole run, so a board's `at` includes the time it waited for a free job,
  // while `result.took` is its own.
  const auto start = std::chrono::steady_clock::now();
  RunProbes(targets, limits, [&](std::size_t index, const ProbeResult& r) {
    // This must come before the assignment below, which would silently overwrite a first result.
    EXPECT_FALSE(ended.contains(index)) << "a board ended twice";
    ended[index] = {r, ++order,
                    std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start)};
  });
  return ended;
}

// Up is decided at the connection: a board's time is its connect, and the
// first line is read only while the banner wait lasts.
TEST(Probe, EachKindOfBoardWithinItsBounds) {
  // The delays are chosen around the banner wait of 800 ms set below: the slow board's line at 300
  // ms falls inside it, the late board's at 1200 ms outside.
  FakeBoard atOnce(Behaviour::kAtOnce), slow(Behaviour::kSlow, "SSH-2.0-Slow_1.0\r\n", 300ms),
      late(Behaviour::kSlow, "SSH-2.0-Late\r\n", 1200ms), silent(Behaviour::kSilent), reset(Behaviour::kReset),
      flood(Behaviour::kFlood);
  FakeDns dns({});
  // `failure` is compared as the start of the reported text, so a row need not spell out what may
  // follow it.
  struct Case {
    const char* what;
    ProbeTarget target;
    bool up;
    std::string banner, failure;
    std::chrono::milliseconds endsAfter, endsBefore;  // from the start of the run
  };
  // The time-out lies well above every upper bound in the table, so none of these boards may end
  // by it. A board ended by the banner wait must be done by 800 + 350 = 1150 ms, before the late
  // board's line is due at 1200 ms.
  const auto timeout = 2000ms, wait = 800ms;
  // A board that accepts and says nothing is up without a banner, but one that resets is down. The
  // flooding board must end within 500 ms, which shows that the limit on bytes read stopped it and
  // not the 800 ms wait.
  const Case cases[] = {
      {"answers at once", {"127.0.0.1", atOnce.Port(), true}, true, "Welcometo Alpha BBS", "", 0ms, 500ms},
      {"answers within the wait", {"127.0.0.1", slow.Port(), false}, true, "SSH-2.0-Slow_1.0", "", 300ms, wait},
      {"answers after the wait", {"127.0.0.1", late.Port(), false}, true, "", "", wait, wait + 350ms},
      {"accepts and stays silent", {"127.0.0.1", silent.Port(), true}, true, "", "", wait, wait + 350ms},
      {"refuses", {"127.0.0.1", testing::ClosedPort(), true}, false, "", "connection refused", 0ms, 500ms},
      {"resets", {"127.0.0.1", reset.Port(), true}, false, "", "connection reset by peer", 0ms, 500ms},
      {"floods", {"127.0.0.1", flood.Port(), true}, true, "", "", 0ms, 500ms},
      {"has no such name", {"no-such-host.example", 23, true}, false, "", "name lookup failed", 0ms, 500ms},
  };
  std::vector<ProbeTarget> targets;
  for (const Case& c : cases) targets.push_back(c.target);
  // With 16 jobs for 8 boards none waits for a free job, so the times from the start of the run
  // can be held against each board's own bounds.
  const auto ended = Probe(targets, Limits(16, timeout, wait, dns.Server()));
  ASSERT_EQ(ended.size(), std::size(cases));
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    const Case& c = cases[i];
    const Outcome& o = ended.at(i);
    SCOPED_TRACE(c.what);
    EXPECT_EQ(o.result.up, c.up) << o.result.failure;
    EXPECT_EQ(o.result.banner, c.banner);
    EXPECT_EQ(o.result.failure.rfind(c.failure, 0), 0u) << o.result.failure;
    EXPECT_GE(o.at, c.endsAfter);
    EXPECT_LE(o.at, c.endsBefore);
    if (c.up) {
      // The bound is below the 300 ms at which the slow board speaks, so a `took` that included
      // the banner would fail.
      EXPECT_LT(o.result.took, 250ms) << "the time to the connection, not to the end";
    }
  }
  // Asked to DO ECHO and told it WILL SGA, the probe refuses both.
  EXPECT_EQ(atOnce.WaitReceived(6), "\xFF\xFC\x01\xFF\xFE\x03");
  EXPECT_TRUE(slow.WaitReceived(1, 0ms).empty()) << "no telnet answers on ssh";
}

// A banner wait of 0 ends each board at its connection.
TEST(Probe, NoBannerWaitEndsAtTheConnection) {
  FakeBoard silent(Behaviour::kSilent);
  // One job makes the three boards run one after another, so the last one's `at` holds the sum.
  // Three of the usual 300 ms waits would make 900 ms.
  const auto ended = Probe(std::vector<ProbeTarget>(3, ProbeTarget{"127.0.0.1", silent.Port(), true}),
                           Limits(1, 2000ms, 0ms));
  ASSERT_EQ(ended.size(), 3u);
  for (const auto& [index, o] : ended) EXPECT_TRUE(o.result.up);
  EXPECT_LT(ended.at(2).at, 300ms) << "three in a row, none waited for";
}

TEST(Probe, NeverMoreThanItsJobsOpenAtOnce) {
  FakeBoard silent(Behaviour::kSilent);
  const std::vector<ProbeTarget> targets(10, ProbeTarget{"127.0.0.1", silent.Port(), true});
  const auto start = std::chrono::steady_clock::now();
  // The silent board keeps every connection open for the full 300 ms, so connections overlap as
  // far as the limit lets them.
  const auto ended = Probe(targets, Limits(3, 2000ms, 300ms));
  const auto took = std::chrono::steady_clock::now() - start;
  EXPECT_EQ(ended.size(), 10u);
  EXPECT_EQ(silent.Accepted(), 10);
  // Exactly 3, not merely at most 3: the probe must also use the jobs it is given.
  EXPECT_EQ(silent.MostOpenAtOnce(), 3);
  EXPECT_GE(took, 4 * 300ms) << "ten in rounds of three, each held for the banner wait";
  // Ten boards in rounds of 3, 3, 3 and 1 take at least 1200 ms. The upper bound is 2200 ms, while
  // one at a time would need 3000 ms.
  EXPECT_LT(took, 4 * 300ms + 1s);
}

TEST(Probe, StaysWithinTheDescriptorLimit) {
  FakeBoard silent(Behaviour::kSilent);
  constexpr int kRoom = 5;  // descriptors over what the probing process holds and keeps for its files and resolver
  // The limit belongs to a process, so lowering it in the test's own would starve the board and
  // the tests after it. The child reports through its exit status alone.
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {  // its own limit, apart from the board's descriptors
    int open = 0;
    // F_GETFD fails on a number that is not open, so this counts the descriptors that the child
    // inherited.
    for (int fd = 0; fd < 4096; ++fd) open += fcntl(fd, F_GETFD) != -1;
    rlimit low{};
    getrlimit(RLIMIT_NOFILE, &low);
    // The 12 is the share kept for files and the resolver, not the number of boards. With kRoom it
    // leaves 5 descriptors for connections. Only the soft limit changes.
    low.rlim_cur = static_cast<rlim_t>(open + 12 + kRoom);
    // 100 cannot be mistaken for a count of boards, which is 12 at most.
    if (setrlimit(RLIMIT_NOFILE, &low) != 0) _exit(100);
    int up = 0;
    // 64 jobs are asked for, far more than the 5 descriptors allow, so the probe has to hold
    // itself back by the descriptor limit.
    RunProbes(std::vector<ProbeTarget>(12, ProbeTarget{"127.0.0.1", silent.Port(), true}), Limits(64, 1000ms, 200ms),
              [&](std::size_t, const ProbeResult& r) { up += r.up; });
    // _exit and not return: the child must not run the rest of the test, its destructors or the
    // exit handlers it shares with the parent.
    _exit(up);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  // A child killed by a signal has no exit status, so this must hold before the status is read as
  // a count.
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 12) << "no board counted down for want of a descriptor";
  EXPECT_LE(silent.MostOpenAtOnce(), kRoom);
  EXPECT_EQ(silent.Accepted(), 12);
}

// Judged after the lookup, on every address a name gives: a name of a
// loopback or private address is refused like the address itself, and
// nothing is connected to.
TEST(Probe, RefusesEveryAddressNoPublicBoardHasUnlessAllowed) {
  FakeBoard board(Behaviour::kAtOnce);
  FakeDns dns({{"loop.example", {{"127.0.0.1"}}},
               {"lan.example", {{"10.1.2.3", "192.168.1.1", "fe80::1", "fd00::1"}}},
               {"wrapped.example", {{"::ffff:127.0.0.1", "64:ff9b::7f00:1"}}}});
  const std::uint16_t port = board.Port();
  // The order matters: the first four lead to loopback and are probed again below with private
  // addresses allowed, and index 4 must stay lan.example for the check of its reason.
  const std::vector<ProbeTarget> targets = {
      {"127.0.0.1", port, true},     {"::ffff:127.0.0.1", port, true}, {"localhost", port, true},
      {"loop.example", port, true},  {"lan.example", port, true},      {"wrapped.example", port, true},
      {"169.254.1.1", port, true},   {"100.64.0.1", port, true},        {"192.0.2.1", port, true},
      {"224.0.0.1", port, true},     {"255.255.255.255", port, true},   {"0.0.0.0", port, true},
      {"::", port, true},            {"ff02::1", port, true},           {"2001:db8::1", port, true},
  };
  ProbeLimits limits = Limits(16, 2000ms, 300ms, dns.Server());
  limits.allowPrivate = false;
  const auto refused = Probe(targets, limits);
  ASSERT_EQ(refused.size(), targets.size());
  for (const auto& [index, o] : refused) {
    SCOPED_TRACE(targets[index].host);
    EXPECT_TRUE(o.result.refused);
    EXPECT_FALSE(o.result.up);
    EXPECT_EQ(o.result.failure.rfind(kRefusedText, 0), 0u) << o.result.failure;
    EXPECT_EQ(o.result.banner, "");
    EXPECT_LT(o.at, 500ms) << "decided without a connection";
  }
  EXPECT_NE(refused.at(4).result.failure.find("(private)"), std::string::npos) << refused.at(4).result.failure;
  // The port is that of a board that is listening, so a connection to loopback would have been
  // accepted and counted here.
  EXPECT_EQ(board.Accepted(), 0) << "a refused address was connected to";

  // The sysop's own network: the loopback ones answer.
  const std::vector<ProbeTarget> local(targets.begin(), targets.begin() + 4);
  // Limits() allows private addresses by itself, so the same four targets now go through.
  const auto allowed = Probe(local, Limits(16, 2000ms, 300ms, dns.Server()));
  for (const auto& [index, o] : allowed) {
    SCOPED_TRACE(local[index].host);
    EXPECT_TRUE(o.result.up) << o.result.failure;
    EXPECT_EQ(o.result.banner, "Welcometo Alpha BBS");
  }
  // Four targets and four connections in total: none from the refused run, one each from this one.
  EXPECT_EQ(board.Accepted(), 4);
}

// A name with two thousand addresses (an answer only TCP can carry) costs
// four connects at most.
TEST(Probe, TriesAtMostFourAddressesOfAName) {
  std::vector<std::string> many;
  for (int i = 0; i < 2000; ++i) many.push_back("127.1." + std::to_string(i / 250) + "." + std::to_string(1 + i % 250));
  FakeDns dns({{"many.example", {many}}});
  // A closed port refuses at once, so the probe goes on to the next address until its limit of
  // four stops it.
  const ProbeTarget target{"many.example", testing::ClosedPort(), true};
  const auto ended = Probe({target}, Limits(16, 3000ms, 300ms, dns.Server()));
  ASSERT_EQ(ended.size(), 1u);
  const ProbeResult& r = ended.at(0).result;
  EXPECT_FALSE(r.up);
  // The total of 2000 shows that the whole answer was read although only four addresses were used.
  EXPECT_EQ(r.failure, "connection refused (the first 4 of 2000 addresses tried)");

  ProbeLimits strict = Limits(16, 3000ms, 300ms, dns.Server());
  strict.allowPrivate = false;
  EXPECT_TRUE(Probe({target}, strict).at(0).result.refused);
}

// Ten names that answer after 4 s at a 2 s time-out: each ends at its own
// time-out, all at once, and a healthy board beside them is not held.
TEST(Probe, ASlowNameHoldsOnlyItsOwnBoard) {
  FakeBoard board(Behaviour::kAtOnce);
  std::map<std::string, FakeDns::Name> names = {{"fast.example", {{"127.0.0.1"}, 0ms}}};
  for (int i = 0; i < 10; ++i) names["slow" + std::to_string(i) + ".example"] = {{"127.0.0.1"}, 4000ms};
  FakeDns dns(names);
  std::vector<ProbeTarget> targets;
  for (int i = 0; i < 10; ++i) targets.push_back({"slow" + std::to_string(i) + ".example", board.Port(), true});
  // The healthy board goes last, at index 10, so that it can end first only if the slow names
  // before it do not hold it up.
  targets.push_back({"fast.example", board.Port(), true});
  const auto start = std::chrono::steady_clock::now();
  const auto ended = Probe(targets, Limits(16, 2000ms, 300ms, dns.Server()));
  const auto took = std::chrono::steady_clock::now() - start;
  // Ten time-outs in a row would take 20 s, and waiting for the answers 4 s. Side by side they
  // take about 2 s.
  EXPECT_LT(took, 3s);
  ASSERT_EQ(ended.size(), 11u);
  for (int i = 0; i < 10; ++i) {
    const Outcome& o = ended.at(static_cast<std::size_t>(i));
    EXPECT_EQ(o.result.failure, "name lookup timed out");
    EXPECT_GE(o.at, 2000ms);
  }
  const Outcome& fast = ended.at(10);
  EXPECT_TRUE(fast.result.up) << fast.result.failure;
  EXPECT_LT(fast.result.took, 100ms);
  EXPECT_EQ(fast.order, 1);
}

// A stop ends the run at once; the boards still open are never told.
TEST(Probe, AStopEndsTheRunAtOnce) {
  FakeBoard silent(Behaviour::kSilent);
  const int stop = ::eventfd(0, EFD_CLOEXEC);
  // With one job the run is at a silent board after the first one ends, and that board alone would
  // hold it for the 3000 ms banner wait.
  ProbeLimits limits = Limits(1, 5000ms, 3000ms);
  limits.stopFd = stop;
  std::vector<ProbeTarget> targets(3, ProbeTarget{"127.0.0.1", silent.Port(), true});
  // The closed port goes to the front because it ends at once, which gives the callback its chance
  // to stop the run while three boards are left.
  targets.insert(targets.begin(), ProbeTarget{"127.0.0.1", testing::ClosedPort(), true});
  int told = 0;
  const auto start = std::chrono::steady_clock::now();
  const bool whole = RunProbes(targets, limits, [&](std::size_t, const ProbeResult&) {
    ++told;
    // An eventfd takes writes of eight bytes, so the value has to be a 64-bit integer.
    const std::uint64_t one = 1;
    (void)!::write(stop, &one, sizeof one);  // stopped as the first board ends
  });
  EXPECT_FALSE(whole);
  EXPECT_EQ(told, 1);
  EXPECT_LT(std::chrono::steady_clock::now() - start, 1s) << "the open board's wait was not waited out";
  ::close(stop);
}

TEST(BannerReader, AFloodOfRequestsGetsEachRefusalOnceAndReadingStops) {
  BannerReader reader(true);
  std::string requests;
  // Even rounds send DO and odd rounds WILL for each of the 256 options. That is 20 * 256 * 3 =
  // 15,360 bytes, though the first two rounds already hold every different request.
  for (int round = 0; round < 20; ++round)
    for (int option = 0; option < 256; ++option)
      requests += std::string{'\xFF', static_cast<char>(round % 2 ? 0xFB : 0xFD), static_cast<char>(option)};
  const std::string reply = reader.Feed(requests);
  // 2 * 256 * 3 = 1536 bytes, the refusals for the first two rounds. Repeats must add nothing, or
  // a board could make the probe send without end.
  EXPECT_EQ(reply.size(), 2u * 256u * 3u) << "one WONT and one DONT per option, never more";
  EXPECT_TRUE(reader.Done());
  // The reader counts only up to its limit, although Feed was handed more in one piece. It is done
  // without having found a line.
  EXPECT_EQ(reader.BytesRead(), kBannerReadLimit);
  EXPECT_EQ(reader.FirstLine(), "");
}

TEST(BannerReader, KeepsTheFirstLineOfTextOnly) {
  struct Case {
    bool telnet;
    std::string bytes, line;
    bool done;
  };
  // Leading line ends are skipped but leading blanks kept, and a bare \r ends a line too. With
  // telnet on, commands vanish and a doubled \xFF becomes one; with it off, \xFF and \xFD stay as
  // text and only the control byte \x01 goes. An unfinished line can be read but is not done,
  // unless it reaches kBannerLimit. The split literals stop a hex escape from swallowing a
  // following letter such as "a" or "c".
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
    EXPECT_EQ(reader.Done(), c.done);
  }
}

TEST(ProbeList, EachBoardsRecordIsItsOwnProbesEnd) {
  test_support::TempDir dir;
  FakeBoard atOnce(Behaviour::kAtOnce), silent(Behaviour::kSilent);
  const std::uint16_t refused = testing::ClosedPort();
  // SILENT stands first in the list but must be reported last, so the output cannot simply follow
  // the list's order.
  door::testing::WriteFile(dir.Prefix() + "DIALDEX.DAT",
                           door::testing::Bytes({door::testing::Named("SILENT", "1"), door::testing::Named("UP", "2"),
                                                 door::testing::Named("DOWN", "3"),
                                                 door::testing::Named("NO ADDRESS", "4")}));
  door::testing::WriteFile(dir.Prefix() + "DIALDEX.ADR",
                           "SILENT\ttelnet://127.0.0.1:" + std::to_string(silent.Port()) + "\r\n" +
                               "UP\ttelnet://127.0.0.1:" + std::to_string(atOnce.Port()) + "\r\n" +
                               "DOWN\ttelnet://127.0.0.1:" + std::to_string(refused) + "\r\n");
  // DOWN has failed twice since the 1st; UP was down before.
  door::testing::WriteFile(dir.Prefix() + "DIALDEX.RCH",
                           "DOWN\t2026-12-02T00:00:00Z\t2026-11-30T00:00:00Z\t2026-12-01T00:00:00Z\t2\told banner\r\n"
                           "UP\t2026-12-02T00:00:00Z\t-\t2026-12-01T00:00:00Z\t5\t\r\n");
  std::ostringstream out, err;
  // Taken on both sides of the run, so the stored time of the check can be held between them
  // without knowing the exact second.
  const std::time_t before = std::time(nullptr);
  EXPECT_EQ(ProbeList(dir.Prefix(), Limits(16, 800ms), false, out, err), 0) << err.str();
  const std::time_t after = std::time(nullptr);

  const std::string text = out.str();
  const std::size_t up = text.find("up    UP  telnet://"), down = text.find("down  DOWN  telnet://"),
                    quiet = text.find("up    SILENT  telnet://");
  ASSERT_NE(up, std::string::npos) << text;
  ASSERT_NE(down, std::string::npos) << text;
  ASSERT_NE(quiet, std::string::npos) << text;
  // The silent board is held for the 300 ms banner wait, while the other two end at once.
  EXPECT_GT(quiet, std::max(up, down)) << "lines come as probes end:\n" << text;
  EXPECT_NE(text.find("\"Welcometo Alpha BBS\""), std::string::npos) << text;
  // The file had two failures since the 1st. This one makes three and keeps the old start date.
  EXPECT_NE(text.find("connection refused (3 failures since 2026-12-01)"), std::string::npos) << text;
  EXPECT_NE(text.find("3 boards probed: 2 up, 1 down; 1 without an address\n"), std::string::npos) << text;

  const list::ReachabilityRead read = list::LoadReachability(dir.Prefix());
  EXPECT_TRUE(read.problems.empty());
  ASSERT_EQ(read.book.size(), 3u) << "nothing for the board without an address";
  const list::Reachability& u = read.book.at("UP");
  EXPECT_GE(u.checked, before);
  EXPECT_LE(u.checked, after);
  // A success sets both times to the same moment and clears the five failures and the down date
  // that the file held for UP.
  EXPECT_EQ(u.seenUp, u.checked);
  EXPECT_EQ(u.failures, 0);
  EXPECT_EQ(u.downSince, 0);
  EXPECT_EQ(u.banner, "Welcometo Alpha BBS");
  const list::Reachability& d = read.book.at("DOWN");
  EXPECT_EQ(d.failures, 3);
  EXPECT_EQ(list::FormatUtc(d.downSince), "2026-12-01T00:00:00Z");
  EXPECT_EQ(list::FormatUtc(d.seenUp), "2026-11-30T00:00:00Z");
  EXPECT_EQ(d.banner, "old banner") << "a failure keeps the banner last seen";
  EXPECT_EQ(read.book.at("SILENT").banner, "");
  EXPECT_EQ(read.book.at("SILENT").failures, 0);
}

}  // namespace
}  // namespace dialdex::listtool

namespace dialdex::listtool {
namespace {

// A board whose address is refused keeps nothing of what was found before:
// neither its file line nor Zoom tells what that address answered.
TEST(ProbeList, ARefusedBoardKeepsNothingOfWhatItsAddressAnswered) {
  test_support::TempDir dir;
  FakeBoard board(Behaviour::kAtOnce);
  door::testing::WriteFile(dir.Prefix() + "DIALDEX.DAT",
                           door::testing::Bytes({door::testing::Named("LOOP", "1"), door::testing::Named("LAN", "2")}));
  door::testing::WriteFile(dir.Prefix() + "DIALDEX.ADR",
                           "LOOP\ttelnet://127.0.0.1:" + std::to_string(board.Port()) + "\r\nLAN\tssh://[::ffff:10.0.0.1]\r\n");
  // The two boards have opposite histories, one up with a banner and one down with four failures,
  // so the test covers the wiping of both kinds.
  door::testing::WriteFile(dir.Prefix() + "DIALDEX.RCH",
                           "LOOP\t2026-12-02T00:00:00Z\t2026-12-02T00:00:00Z\t-\t0\tSSH-2.0-OpenSSH_9.2p1\r\n"
                           "LAN\t2026-12-02T00:00:00Z\t-\t2026-12-01T00:00:00Z\t4\t\r\n");
  std::ostringstream out, err;
  ProbeLimits limits = Limits(16, 800ms);
  limits.allowPrivate = false;
  // A refused address is a result and not an error of the run, so the command still returns 0.
  // Such boards are printed as "skip" and counted apart from those that are down.
  EXPECT_EQ(ProbeList(dir.Prefix(), limits, false, out, err), 0) << err.str();
  const std::string text = out.str();
  EXPECT_NE(text.find("skip  LOOP  telnet://127.0.0.1:" + std::to_string(board.Port()) +
                      "  refused: not a public address (loopback)\n"),
            std::string::npos)
      << text;
  EXPECT_NE(text.find("skip  LAN  ssh://[::ffff:10.0.0.1]  refused: not a public address (private)\n"),
            std::string::npos)
      << text;
  EXPECT_NE(text.find("2 boards probed: 0 up, 0 down, 2 refused (not a public address)\n"), std::string::npos) << text;
  EXPECT_EQ(board.Accepted(), 0);

  const std::string file = door::testing::ReadFile(dir.Prefix() + "DIALDEX.RCH");
  // The raw file is searched, not the parsed record, so the old banner may not linger in any
  // column or leftover line.
  EXPECT_EQ(file.find("OpenSSH"), std::string::npos) << file;
  const list::ReachabilityRead read = list::LoadReachability(dir.Prefix());
  EXPECT_TRUE(read.problems.empty());
  for (const char* name : {"LOOP", "LAN"}) {
    SCOPED_TRACE(name);
    const list::Reachability& r = read.book.at(name);
    EXPECT_TRUE(r.refused);
    // The time of the check is the one thing still recorded beside the refusal.
    EXPECT_NE(r.checked, 0);
    EXPECT_EQ(r.seenUp, 0);
    EXPECT_EQ(r.failures, 0);
    EXPECT_EQ(r.banner, "");
    EXPECT_EQ(door::ReachabilityLine(r), "") << "Zoom shows nothing of it";
  }
  // Probed again where the sysop allows it, the board is up as any other.
  limits.allowPrivate = true;
  std::ostringstream again;
  ProbeList(dir.Prefix(), limits, false, again, err);
  // Loaded from disk again, since the second run has to replace the refused record with a normal
  // one.
  const list::Reachability loop = list::LoadReachability(dir.Prefix()).book.at("LOOP");
  EXPECT_FALSE(loop.refused);
  EXPECT_EQ(loop.seenUp, loop.checked);
  EXPECT_EQ(loop.banner, "Welcometo Alpha BBS");
}

}  // namespace
}  // namespace dialdex::listtool
