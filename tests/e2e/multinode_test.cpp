// Several nodes of one board changing the same list at once, through real
// door processes under ptys, with a reader checking the file all the while.
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <latch>
#include <map>
#include <random>
#include <set>
#include <thread>

#include "e2e/harness/multinode_support.h"
#include "support/first_byte_lock.h"

namespace dialdex::e2e {
namespace {

using list::BbsRecord;

// A fresh seed each run, or the one DIALDEX_TEST_SEED gives to replay a run;
// said on stdout either way, so a failure can be run again.
unsigned TestSeed() {
  const char* given = std::getenv("DIALDEX_TEST_SEED");
  char* end = nullptr;
  const unsigned long parsed = given != nullptr ? std::strtoul(given, &end, 10) : 0;
  const bool replay = given != nullptr && *given != '\0' && *end == '\0';
  if (given != nullptr && !replay) ADD_FAILURE() << "DIALDEX_TEST_SEED is no number: " << given;
  const unsigned seed = replay ? static_cast<unsigned>(parsed) : std::random_device{}();
  std::printf("seed %u%s (DIALDEX_TEST_SEED=%u replays it)\n", seed, replay ? ", as given" : "", seed);
  std::fflush(stdout);
  return seed;
}

// The records sorted by name, for comparing lists whatever their order.
std::vector<BbsRecord> ByName(std::vector<BbsRecord> records) {
  std::sort(records.begin(), records.end(),
            [](const BbsRecord& a, const BbsRecord& b) { return a.name.Str() < b.name.Str(); });
  return records;
}

std::string Names(const std::vector<BbsRecord>& records) {
  std::string text;
  for (const auto& r : records) text += r.name.Str() + " / " + r.phone.Str() + "\n";
  return text;
}

BbsRecord Renamed(BbsRecord r, const std::string& name) {
  r.name.Assign(name);
  return r;
}

// Whether any process holds the list lock now (an OFD lock on its first byte).
bool LockHeld(const std::string& dir) {
  const int fd = ::open((dir + "/DIALDEX.LCK").c_str(), O_RDWR | O_CLOEXEC);
  if (fd < 0) return false;
  struct flock probe;
  std::memset(&probe, 0, sizeof probe);
  probe.l_type = F_WRLCK;
  probe.l_whence = SEEK_SET;
  probe.l_start = 0;
  probe.l_len = 1;
  const bool held = ::fcntl(fd, F_OFD_GETLK, &probe) == 0 && probe.l_type != F_UNLCK;
  ::close(fd);
  return held;
}

int LeftoverTemporaries(const std::string& dir) {
  int count = 0;
  for (const auto& e : std::filesystem::directory_iterator(dir)) {
    const std::string name = e.path().filename().string();
    if (name.rfind(".DIALDEX.DAT.", 0) == 0 && name.size() > 4 && name.substr(name.size() - 4) == ".tmp") ++count;
  }
  return count;
}

// Runs one body per node on threads of its own and gathers their failures.
template <typename Body>
std::vector<std::string> RunNodes(int nodes, Body body) {
  std::vector<std::string> failures(static_cast<std::size_t>(nodes));
  std::vector<std::thread> threads;
  for (int p = 0; p < nodes; ++p) {
    threads.emplace_back([&, p] {
      try {
        body(p);
      } catch (const std::exception& e) {
        failures[static_cast<std::size_t>(p)] = e.what();
      }
    });
  }
  for (auto& t : threads) t.join();
  failures.erase(std::remove(failures.begin(), failures.end(), std::string()), failures.end());
  return failures;
}

// Ten nodes add, edit and kill at once on a list that starts at 100 entries,
// in four passes of the same plan. Each node changes only entries of its own
// (those it added, and two base entries per pass given to it), so what the
// file must hold in the end follows from what each node was told: every entry
// added and not killed, under its last name, and every base entry not killed.
// More is added than fits, so Adds keep meeting the 120 limit.
TEST(Multinode, ConcurrentAddEditKillLoseNothingAndNeverPass120) {
  constexpr int kNodes = 10;
  constexpr int kPasses = 4;
  constexpr int kBase = 100;
  const std::vector<BbsRecord> base = BaseBoards(kBase);
  const test_support::TempDir board = MakeBoardDir(base);
  const std::string& dir = board.Path();

  ListWatcher watcher(dir + "/DIALDEX.DAT");
  watcher.Require(BaseNames(2 * kNodes * kPasses + 1, kBase));

  struct Outcome {
    std::vector<BbsRecord> kept;  // this node's entries the file must hold at the end
    int refused = 0;              // entries the list had no room for
  };
  std::vector<Outcome> outcomes(kNodes);
  std::latch ready(kNodes);

  const auto started = std::chrono::steady_clock::now();
  const std::vector<std::string> failures = RunNodes(kNodes, [&](int p) {
    Outcome& out = outcomes[static_cast<std::size_t>(p)];
    const std::string me = "N" + Num(p, 2);
    Node node(dir, "node " + me);
    node.StartAlongside(ready);  // every node up before the first change

    int serial = 0;
    auto add = [&](int count) {
      std::vector<std::pair<std::string, std::string>> entries;
      for (int i = 0; i < count; ++i, ++serial)
        entries.emplace_back(me + " ADD " + Num(serial, 2), "2" + Num(p, 2) + "-" + Num(serial, 4));
      const std::vector<bool> added = node.Add(entries);
      // Room runs out from some entry on: what was taken is a prefix.
      for (std::size_t i = 1; i < added.size(); ++i)
        if (added[i] && !added[i - 1]) throw NodeError(me + ": a later entry added, an earlier one not");
      for (std::size_t i = 0; i < entries.size(); ++i) {
        if (added[i]) {
          out.kept.push_back(MakeBoard(entries[i].first, entries[i].second));
        } else {
          ++out.refused;
        }
      }
    };
    auto mustDo = [&](bool done, const std::string& what) {
      if (!done) throw NodeError(me + ": " + what + " was refused, yet no other node touches it");
    };
    auto editOwn = [&] {
      if (out.kept.empty()) return;
      BbsRecord& r = out.kept.front();
      const std::string newName = me + " EDT " + Num(serial++, 2);
      mustDo(node.Edit(r.name.Str(), newName), "editing " + r.name.Str());
      r.name.Assign(newName);
    };
    auto killOwn = [&](bool last) {
      if (out.kept.empty()) return;
      auto it = last ? out.kept.end() - 1 : out.kept.begin();
      mustDo(node.Kill(it->name.Str()), "killing " + it->name.Str());
      out.kept.erase(it);
    };
    for (int pass = 0; pass < kPasses; ++pass) {
      const std::size_t mine = static_cast<std::size_t>(2 * (pass * kNodes + p));
      const BbsRecord& baseKill = base[mine];
      const BbsRecord& baseEdit = base[mine + 1];
      add(2);
      mustDo(node.Kill(baseKill.name.Str()), "killing " + baseKill.name.Str());
      editOwn();
      add(2);
      killOwn(false);
      mustDo(node.Edit(baseEdit.name.Str(), baseEdit.name.Str() + " NEW"), "editing " + baseEdit.name.Str());
      out.kept.push_back(Renamed(baseEdit, baseEdit.name.Str() + " NEW"));
      add(2);
      killOwn(true);
      add(1);
      killOwn(false);
    }
    node.Quit();
  });
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  watcher.Stop();

  for (const auto& p : watcher.Problems()) ADD_FAILURE() << "reader: " << p;
  // A node that stopped short leaves its plan unfinished; the file is still
  // compared below, as it shows what was lost.
  for (const auto& f : failures) ADD_FAILURE() << f;

  std::vector<BbsRecord> expected(base.begin() + 2 * kNodes * kPasses, base.end());
  int refused = 0;
  for (const auto& out : outcomes) {
    expected.insert(expected.end(), out.kept.begin(), out.kept.end());
    refused += out.refused;
  }
  const std::string bytes = ReadFile(dir + "/DIALDEX.DAT");
  ASSERT_EQ(ListProblem(bytes), "");
  const std::vector<BbsRecord> actual = ByName(RecordsOf(bytes));
  expected = ByName(expected);
  EXPECT_TRUE(actual == expected) << "the file holds:\n" << Names(actual) << "expected:\n" << Names(expected);
  EXPECT_LE(actual.size(), 120u);
  EXPECT_GT(refused, 0) << "more was added than fits, so some entries must have been refused";

  EXPECT_GT(watcher.Reads(), 100);
  std::printf("[ figures  ] %d nodes, %.1f s, %ld reads of the list, at most %d entries seen, %d entries refused, "
              "%zu at the end\n",
              kNodes, seconds, watcher.Reads(), watcher.MostRecords(), refused, actual.size());
}

// Doors killed with SIGKILL at random moments of their changes: 25 rounds of
// eight nodes, each starting one change (an Add, an Edit or a Kill of an
// entry no other node of the round touches) and killed a random moment after
// its last key, some while still typing. After every round the file is a
// whole list of sound records in which each change is there whole or not at
// all, and no lock is left held.
TEST(Multinode, DoorsKilledMidChangeLeaveAWholeList) {
  constexpr int kNodes = 8;
  constexpr int kRounds = 25;
  constexpr int kBase = 60;
  std::vector<BbsRecord> base;
  for (int i = 1; i <= kBase; ++i) base.push_back(MakeBoard("KEEP " + Num(i, 3), "300-" + Num(i, 4)));
  const test_support::TempDir board = MakeBoardDir(base);
  const std::string& dir = board.Path();
  const std::string list = dir + "/DIALDEX.DAT";
  const unsigned seed = TestSeed();
  SCOPED_TRACE("seed " + std::to_string(seed) + " (DIALDEX_TEST_SEED=" + std::to_string(seed) + " replays it)");
  std::mt19937 rng(seed);

  ListWatcher watcher(list);
  int kills = 0, applied = 0, notApplied = 0, midForm = 0;

  for (int round = 0; round < kRounds; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    const std::vector<BbsRecord> before = RecordsOf(ReadFile(list));
    std::vector<std::size_t> order(before.size());
    for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
    std::shuffle(order.begin(), order.end(), rng);

    // Node i adds, edits or kills by i % 3; edits and kills take distinct
    // entries.
    struct Change {
      int kind = 0;  // 0 add, 1 edit, 2 kill
      BbsRecord target;
      BbsRecord result;
      bool typingOnly = false;
      int delayUs = 0;
    };
    std::vector<Change> changes(kNodes);
    std::set<std::string> targeted;
    std::size_t next = 0;
    for (int i = 0; i < kNodes; ++i) {
      Change& c = changes[static_cast<std::size_t>(i)];
      c.kind = i % 3;
      const std::string tag = "R" + Num(round, 2) + "N" + Num(i, 1);
      if (c.kind == 0) {
        c.result = MakeBoard(tag + " ADD", "4" + Num(round, 2) + "-" + Num(i, 4));
      } else {
        c.target = before[order[next++]];
        targeted.insert(c.target.name.Str());
        c.result = Renamed(c.target, tag + " EDT");
      }
      // A random moment: anywhere from before the door takes the lock to
      // well after it has let it go.
      c.typingOnly = std::uniform_int_distribution<int>(0, 7)(rng) == 0;
      c.delayUs = std::uniform_int_distribution<int>(0, 20000)(rng);
    }
    std::set<std::string> untouched;
    for (const auto& r : before)
      if (!targeted.count(r.name.Str())) untouched.insert(r.name.Str());
    watcher.Require(untouched);

    std::vector<int> exits(kNodes, 0);
    const std::vector<std::string> failures = RunNodes(kNodes, [&](int i) {
      const Change& c = changes[static_cast<std::size_t>(i)];
      Node node(dir, "round " + std::to_string(round) + " node " + std::to_string(i));
      node.Start();
      if (c.typingOnly) {
        node.BeginTyping(c.result.name.Str());
      } else if (c.kind == 0) {
        node.BeginAdd(c.result.name.Str(), c.result.phone.Str());
      } else if (c.kind == 1) {
        node.BeginEdit(c.target.name.Str(), c.result.name.Str());
      } else {
        node.BeginKill(c.target.name.Str());
      }
      // The random moment itself is the point here, not a wait for the door.
      std::this_thread::sleep_for(std::chrono::microseconds(c.delayUs));
      exits[static_cast<std::size_t>(i)] = node.KillProcess();
    });
    for (const auto& f : failures) ADD_FAILURE() << f;
    if (!failures.empty()) {
      watcher.Stop();
      for (const auto& p : watcher.Problems()) ADD_FAILURE() << "reader: " << p;
      FAIL();
    }
    for (int code : exits) EXPECT_EQ(code, 128 + SIGKILL);
    kills += kNodes;

    EXPECT_FALSE(LockHeld(dir)) << "a killed door's lock outlived it";
    const std::string bytes = ReadFile(list);
    ASSERT_EQ(ListProblem(bytes), "");

    // Each change whole or not at all; nothing else moved.
    std::map<std::string, BbsRecord> now;
    for (const auto& r : RecordsOf(bytes)) ASSERT_TRUE(now.emplace(r.name.Str(), r).second) << r.name.Str() << " twice";
    auto take = [&](const BbsRecord& r) {
      auto it = now.find(r.name.Str());
      if (it == now.end()) return false;
      EXPECT_TRUE(it->second == r) << r.name.Str() << " changed in other ways";
      now.erase(it);
      return true;
    };
    for (const auto& r : before) {
      if (untouched.count(r.name.Str())) {
        EXPECT_TRUE(take(r)) << r.name.Str() << " lost";
      }
    }
    for (const Change& c : changes) {
      bool done = false;
      if (c.kind == 0) {
        done = take(c.result);
      } else if (c.kind == 1) {
        const bool newOne = take(c.result), oldOne = take(c.target);
        EXPECT_NE(newOne, oldOne) << c.target.name.Str() << " edited: the old entry or the new one, exactly one";
        done = newOne;
      } else {
        done = !take(c.target);
      }
      if (c.typingOnly) {
        EXPECT_FALSE(done) << c.result.name.Str() << " changed the file while still being typed";
        ++midForm;
      }
      ++(done ? applied : notApplied);
    }
    EXPECT_TRUE(now.empty()) << now.size() << " entries nobody wrote, first " << now.begin()->first;
    if (HasFatalFailure() || HasFailure()) break;
  }
  watcher.Stop();

  for (const auto& p : watcher.Problems()) ADD_FAILURE() << "reader: " << p;

  // A door started after all that changes the list as usual.
  Node last(dir, "after the kills");
  last.Start();
  const std::vector<bool> added = last.Add({{"AFTER ADD", "500-0001"}});
  ASSERT_EQ(added, std::vector<bool>{true});
  EXPECT_TRUE(last.Kill("AFTER ADD"));
  last.Quit();
  EXPECT_EQ(ListProblem(ReadFile(list)), "");

  std::printf("[ figures  ] %d doors killed, %d changes whole, %d not made (%d killed while typing), "
              "%d rewrites cut short (temporaries left), %ld reads of the list\n",
              kills, applied, notApplied, midForm, LeftoverTemporaries(dir), watcher.Reads());
  EXPECT_GE(kills, 200);
}

// Two nodes on the same entries, one step at a time: a node whose page is
// out of date is refused when the entry it chose was changed or killed
// meanwhile, and a change it may make keeps what the other node did.
TEST(Multinode, AStaleNodeIsRefusedAndKeepsTheOtherNodesChanges) {
  const test_support::TempDir board = MakeBoardDir({MakeBoard("DELTA", "100-0004"), MakeBoard("CHARLIE", "100-0003"),
                                                   MakeBoard("BRAVO", "100-0002"), MakeBoard("ALPHA", "100-0001")});
  const std::string& dir = board.Path();
  Node a(dir, "node A"), b(dir, "node B");
  a.Start();
  b.Start();
  try {
    EXPECT_TRUE(a.Edit("BRAVO", "BRAVO NEW"));
    EXPECT_FALSE(b.Edit("BRAVO", "BRAVO OTHER")) << "B still showed BRAVO as it was";
    EXPECT_TRUE(a.Kill("CHARLIE"));
    EXPECT_FALSE(b.Kill("CHARLIE")) << "B still showed CHARLIE";
    EXPECT_TRUE(a.Edit("ALPHA", "ALPHA NEW"));
    EXPECT_TRUE(b.Kill("DELTA")) << "DELTA is as B shows it";
    a.Quit();
    b.Quit();
  } catch (const NodeError& e) {
    FAIL() << e.what();
  }
  const std::vector<BbsRecord> now = ByName(RecordsOf(ReadFile(dir + "/DIALDEX.DAT")));
  EXPECT_TRUE(now == ByName({MakeBoard("ALPHA NEW", "100-0001"), MakeBoard("BRAVO NEW", "100-0002")})) << Names(now);
}

// The lock is an OFD lock on DIALDEX.LCK: a door waits while another process
// holds it, and goes on at once when that process is killed, since the lock
// dies with the last descriptor of its holder.
TEST(Multinode, ALockLeftByAKilledProcessDoesNotBlockTheNext) {
  const test_support::TempDir board = MakeBoardDir({MakeBoard("ONLY BOARD", "100-0001")});
  const std::string& dir = board.Path();
  WriteFile(dir + "/DIALDEX.LCK", "");
  const std::string list = dir + "/DIALDEX.DAT";
  const std::string original = ReadFile(list);

  int ready[2];
  ASSERT_EQ(::pipe(ready), 0);
  const std::string lockPath = dir + "/DIALDEX.LCK";
  const pid_t holder = ::fork();
  ASSERT_GE(holder, 0);
  if (holder == 0) {
    // Takes the lock as a door would and keeps it until killed.
    const int fd = ::open(lockPath.c_str(), O_RDWR);
    const char ok = fd >= 0 && test_support::LockFirstByte(fd) == 0 ? 'y' : 'n';
    if (::write(ready[1], &ok, 1) != 1) ::_exit(1);
    for (;;) ::pause();
  }
  ::close(ready[1]);
  char ok = 0;
  ASSERT_EQ(::read(ready[0], &ok, 1), 1);
  ::close(ready[0]);
  ASSERT_EQ(ok, 'y');
  ASSERT_TRUE(LockHeld(dir));

  Node node(dir, "waiting node");
  node.Start();
  ASSERT_TRUE(node.BeginAdd("SECOND BOARD", "100-0002"));
  PtySession& s = node.Session();
  // While the lock is held the change waits: no page, nothing written.
  EXPECT_FALSE(s.WaitForRow(23, "Command: ", 1000)) << s.Dump();
  EXPECT_EQ(ReadFile(list), original);

  const auto killed = std::chrono::steady_clock::now();
  ::kill(holder, SIGKILL);
  int status = 0;
  ASSERT_EQ(::waitpid(holder, &status, 0), holder);
  ASSERT_TRUE(s.WaitForRow(23, "Command: ", 10000)) << s.Dump();
  const auto waitedMs =
      std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - killed).count();
  EXPECT_LT(waitedMs, 5000) << "the door should go on within its retry pause, far inside its patience";
  const std::vector<BbsRecord> now = ByName(RecordsOf(ReadFile(list)));
  EXPECT_TRUE(now == ByName({MakeBoard("ONLY BOARD", "100-0001"), MakeBoard("SECOND BOARD", "100-0002")}))
      << Names(now);
  node.Quit();
}

}  // namespace
}  // namespace dialdex::e2e
