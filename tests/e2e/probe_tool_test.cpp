// dialdex-list's addresses and probe as a sysop runs them: the progress bar
// only on a terminal; addresses that stay with their boards while door nodes
// add, rename and kill, imports add and probes write beside them; no
// connection to an address a public board cannot have; a run of 120 boards
// within its figures, its results written once; a stop that keeps what was
// done.
#include <signal.h>
#include <sys/wait.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <iterator>
#include <latch>
#include <map>
#include <mutex>
#include <set>
#include <sstream>
#include <thread>

#include "e2e/harness/multinode_support.h"
#include "e2e/harness/pty_session.h"
#include "list/address_book.h"
#include "list/reachability.h"
#include "support/temp_dir.h"
#include "unit/door/list_records.h"
#include "unit/door/record_helpers.h"
#include "unit/listtool/fake_board.h"
#include "unit/listtool/fake_dns.h"

namespace dialdex::e2e {
namespace {

using listtool::testing::Behaviour;
using listtool::testing::FakeBoard;
using listtool::testing::FakeDns;

constexpr char kTool[] = DIALDEX_BIN_DIR "/dialdex-list";

struct ToolRun {
  std::string out;  // standard output and error
  int code = -1;
  double seconds = 0;
};

// The tool through a pipe, after `prefix` (a tracer and its options).
ToolRun RunTool(const std::string& args, const std::string& prefix = "") {
  ToolRun run;
  const auto start = std::chrono::steady_clock::now();
  FILE* pipe = ::popen((prefix + kTool + " " + args + " 2>&1").c_str(), "r");
  if (pipe == nullptr) return run;
  char buffer[4096];
  for (std::size_t got; (got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) run.out.append(buffer, got);
  const int status = ::pclose(pipe);
  run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  run.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return run;
}

std::string RunPiped(const std::string& args) { return RunTool(args).out; }

bool HaveStrace() { return std::system("command -v strace >/dev/null 2>&1") == 0; }

// A tracer in front of the tool (the leak check of a sanitizer build cannot
// run under one).
std::string Strace(const std::string& options) { return "ASAN_OPTIONS=detect_leaks=0 strace -f -qq " + options + " "; }

std::size_t Count(const std::string& text, const std::string& what) {
  std::size_t n = 0;
  for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + what.size())) ++n;
  return n;
}

TEST(ProbeTool, AProgressBarOnATerminalOnly) {
  const test_support::TempDir dir("e2e");
  FakeBoard atOnce(Behaviour::kAtOnce), silent(Behaviour::kSilent);
  WriteFile(dir / "DIALDEX.DAT", ListBytes({MakeBoard("FAST", "1"), MakeBoard("QUIET", "2")}));
  WriteFile(dir / "DIALDEX.ADR", "FAST\ttelnet://127.0.0.1:" + std::to_string(atOnce.Port()) +
                                     "\r\nQUIET\ttelnet://127.0.0.1:" + std::to_string(silent.Port()) + "\r\n");

  PtySession s({kTool, {"probe", "--allow-private", "--banner-wait", "3", "--timeout", "3", dir.Prefix()}, dir.Path(), {}});
  // The fast board's line stands above the bar while the quiet one is waited for.
  ASSERT_TRUE(s.WaitForText("1/2", 2500)) << s.Dump();
  ASSERT_TRUE(s.WaitForText("up    FAST", 100)) << s.Dump();
  EXPECT_EQ(s.RowText(2).rfind("[###############               ] 1/2", 0), 0u) << s.Dump();
  EXPECT_EQ(s.WaitExit(6000), 0);
  EXPECT_TRUE(s.WaitForText("2 boards probed: 2 up, 0 down", 100)) << s.Dump();
  EXPECT_EQ(s.Dump().find("2/2"), std::string::npos) << "the bar is cleared at the end:\n" << s.Dump();

  const std::string piped = RunPiped("probe --allow-private --timeout 1 " + dir.Prefix());
  EXPECT_NE(piped.find("2 boards probed: 2 up, 0 down\n"), std::string::npos) << piped;
  EXPECT_EQ(piped.find_first_of("\r\x1b["), std::string::npos) << "no bar in a pipe:\n" << piped;
}

// Each board's own address, from its phone number (unique, kept by a rename):
// a name the probes' name server does not know, so probes fail at once.
std::string AddressOf(const std::string& phone) {
  int sum = 0;
  for (char c : phone)
    if (c >= '0' && c <= '9') sum = sum * 10 + (c - '0');
  return "telnet://b" + std::to_string(sum) + ".example.test:" + std::to_string(40000 + sum % 20000);
}

TEST(ProbeTool, AddressesStayWithTheirBoardsWhileNodesImportsAndProbesRun) {
  constexpr int kNodes = 4;
  constexpr int kPasses = 2;
  const test_support::TempDir board = MakeBoardDir(BaseBoards(20));
  const std::string dir = board.Path() + "/";
  const FakeDns dns({});

  std::mutex modelMutex;
  std::map<std::string, std::string> model;  // name on file -> address it must have
  std::set<std::string> gone;                // names killed or renamed away
  // The doors write the addresses themselves: Add asks for each, Edit keeps it.
  auto give = [&](const std::string& name, const std::string& phone) {
    std::lock_guard lock(modelMutex);
    model[name] = AddressOf(phone);
  };
  auto forget = [&](const std::string& name) {
    std::lock_guard lock(modelMutex);
    model.erase(name);
    gone.insert(name);
  };

  std::vector<std::string> failures(kNodes + 2);
  std::latch ready(kNodes + 2);
  std::atomic<int> nodesLeft{kNodes};
  std::vector<std::thread> threads;
  for (int p = 0; p < kNodes; ++p) {
    threads.emplace_back([&, p] {
      const auto work = [&](Node& node, const std::string& me) {
        std::vector<std::pair<std::string, std::string>> mine;  // name, phone
        for (int pass = 0; pass < kPasses; ++pass) {
          std::vector<std::pair<std::string, std::string>> entries;
          for (int i = 0; i < 2; ++i)
            entries.emplace_back(me + " ADD " + Num(pass * 2 + i, 2), "2" + Num(p, 2) + "-" + Num(pass * 2 + i, 4));
          const std::vector<bool> added = node.Add(entries);
          for (std::size_t i = 0; i < entries.size(); ++i) {
            if (!added[i]) continue;
            give(entries[i].first, entries[i].second);
            mine.push_back(entries[i]);
          }
          if (mine.size() >= 2) {
            auto& renamed = mine.front();
            const std::string newName = me + " REN " + Num(pass, 2);
            if (node.Edit(renamed.first, newName)) {
              forget(renamed.first);
              renamed.first = newName;
              give(newName, renamed.second);
            }
          }
          if (!mine.empty()) {
            const std::string victim = mine.back().first;
            if (!node.Kill(victim)) throw NodeError(me + ": killing " + victim + " was refused");
            forget(victim);
            mine.pop_back();
          }
        }
      };
      RunNode(dir, p, ready, failures[static_cast<std::size_t>(p)], work,
              [](const std::string&, const std::string& phone) { return AddressOf(phone); });
      --nodesLeft;
    });
  }
  threads.emplace_back([&] {  // imports with addresses
    ready.arrive_and_wait();
    for (int batch = 0; batch < 3; ++batch) {
      std::string json = "[";
      for (int i = 0; i < 3; ++i) {
        const std::string name = "IMPORT " + Num(batch, 1) + "-" + Num(i, 1), phone = "3" + Num(batch * 10 + i, 3);
        json += std::string(i ? "," : "") + R"({"name":")" + name + R"(","phone":")" + phone + R"(","address":")" +
                AddressOf(phone) + R"("})";
      }
      WriteFile(dir + "batch.json", json + "]");
      const std::string out = RunPiped("import " + dir + "batch.json " + dir);
      if (out.find("3 entries read: 3 added, 0 refused") == std::string::npos) {
        failures[kNodes] += "import: " + out;
        continue;
      }
      std::lock_guard lock(modelMutex);
      for (int i = 0; i < 3; ++i)
        model["IMPORT " + Num(batch, 1) + "-" + Num(i, 1)] = AddressOf("3" + Num(batch * 10 + i, 3));
    }
  });
  threads.emplace_back([&] {  // probes, over and over while the nodes work
    ready.arrive_and_wait();
    while (nodesLeft > 0) {
      const std::string out = RunPiped("probe --timeout 1 --jobs 4 --dns-server " + dns.Server() + " " + dir);
      if (out.find(" probed: ") == std::string::npos) failures[kNodes + 1] = "probe: " + out;
    }
  });
  for (auto& t : threads) t.join();
  for (const auto& f : failures)
    if (!f.empty()) ADD_FAILURE() << f;

  int renamed = 0;
  for (const auto& [name, address] : model) renamed += name.find(" REN ") != std::string::npos;
  EXPECT_GE(renamed, 1) << "the run renamed nothing";
  EXPECT_GE(model.size(), 9u + kNodes) << "the run added too little to show anything";

  const std::vector<list::BbsRecord> records = RecordsOf(ReadFile(dir + "DIALDEX.DAT"));
  const list::AddressBookRead read = list::LoadAddressBook(dir);
  EXPECT_TRUE(read.problems.empty());
  std::set<std::string> onFile;
  for (const list::BbsRecord& r : records) {
    const std::string name = r.name.Str();
    onFile.insert(name);
    const auto want = model.find(name);
    EXPECT_EQ(list::AddressFor(read.book, records, name), want == model.end() ? "" : want->second)
        << "the address of " << name;
  }
  for (const auto& [name, address] : model) EXPECT_TRUE(onFile.contains(name)) << name << " lost from the list";
  for (const std::string& name : gone) EXPECT_EQ(list::AddressFor(read.book, records, name), "") << name;
  // The next write leaves no line of a board that is gone.
  ASSERT_TRUE(list::SetAddress(dir, "BASE 001", ""));
  for (const auto& [name, entry] : list::LoadAddressBook(dir).book)
    EXPECT_TRUE(onFile.contains(name)) << "a line left for " << name;
  for (const auto& [name, r] : list::LoadReachability(dir).book)
    EXPECT_TRUE(onFile.contains(name) || gone.contains(name)) << "reachability of a board never on file: " << name;
}

// A list a caller could have filled: this machine, its networks and a name
// of two thousand addresses. The sysop's probe connects to none of them;
// with --allow-private the loopback board answers, and the name costs four
// connects.
TEST(ProbeTool, ConnectsNowhereButWhereAPublicBoardCanBe) {
  const test_support::TempDir dir("e2e");
  FakeBoard board(Behaviour::kAtOnce);
  const std::string port = std::to_string(board.Port());
  std::vector<std::string> many;
  for (int i = 0; i < 2000; ++i) many.push_back("127.1." + std::to_string(i / 250) + "." + std::to_string(1 + i % 250));
  const FakeDns dns({{"many.example.test", {many}}});
  const std::vector<std::pair<std::string, std::string>> boards = {
      {"LOOP", "telnet://127.0.0.1:" + port},         {"MAPPED", "telnet://[::ffff:127.0.0.1]:" + port},
      {"V6 LOOP", "telnet://[::1]:" + port},           {"MANY", "telnet://many.example.test:" + port},
      {"TEN", "telnet://10.1.2.3:" + port},            {"HOME", "telnet://192.168.1.1:" + port},
      {"LINK", "telnet://169.254.1.1:" + port},        {"FE80", "telnet://[fe80::1]:" + port},
  };
  auto writeList = [&](std::size_t count) {
    std::vector<list::BbsRecord> records;
    std::string adr;
    for (std::size_t i = 0; i < count; ++i) {
      records.push_back(MakeBoard(boards[i].first, std::to_string(i + 1)));
      adr += boards[i].first + "\t" + boards[i].second + "\r\n";
    }
    WriteFile(dir / "DIALDEX.DAT", ListBytes(records));
    WriteFile(dir / "DIALDEX.ADR", adr);
    std::remove((dir / "DIALDEX.RCH").c_str());
  };
  const std::string probe = "probe --timeout 2 --dns-server " + dns.Server() + " ";

  writeList(boards.size());
  const std::string trace = dir / "connects.trace";
  const bool traced = HaveStrace();
  const ToolRun refused = RunTool(probe + dir.Prefix(), traced ? Strace("-e trace=connect -o '" + trace + "'") : "");
  EXPECT_EQ(refused.code, 0) << refused.out;
  for (const auto& [name, address] : boards)
    EXPECT_NE(refused.out.find("skip  " + name + "  " + address + "  refused: not a public address ("),
              std::string::npos)
        << name << ":\n" << refused.out;
  EXPECT_NE(refused.out.find("8 boards probed: 0 up, 0 down, 8 refused (not a public address)\n"), std::string::npos)
      << refused.out;
  EXPECT_EQ(board.Accepted(), 0);
  if (traced) {
    // Only the name server was connected to; no board's port ever.
    const std::string calls = ReadFile(trace);
    EXPECT_EQ(Count(calls, "htons(" + port + ")"), 0u) << calls;
  }
  const std::string file = ReadFile(dir / "DIALDEX.RCH");
  EXPECT_EQ(Count(file, "\trefused\r\n"), boards.size()) << file;
  EXPECT_EQ(file.find("Alpha"), std::string::npos) << "no banner of a refused board:\n" << file;

  // The sysop's own boards on this machine, allowed.
  writeList(4);
  const ToolRun allowed = RunTool(probe + "--allow-private " + dir.Prefix());
  EXPECT_EQ(allowed.code, 0) << allowed.out;
  EXPECT_NE(allowed.out.find("up    LOOP  telnet://127.0.0.1:" + port), std::string::npos) << allowed.out;
  EXPECT_NE(allowed.out.find("up    MAPPED  telnet://[::ffff:127.0.0.1]:" + port), std::string::npos) << allowed.out;
  EXPECT_NE(allowed.out.find("\"Welcometo Alpha BBS\""), std::string::npos) << allowed.out;
  EXPECT_NE(allowed.out.find("down  MANY  telnet://many.example.test:" + port +
                             "  connection refused (the first 4 of 2000 addresses tried)"),
            std::string::npos)
      << allowed.out;
  EXPECT_EQ(board.Accepted(), 2);
}

// 120 boards on this machine, 40 with a banner, 40 silent and 40 refusing:
// up is decided at the connection, so the silent ones hold their slots only
// for the banner wait; and the results are written once, at the end. The
// bounds are well over the figures the run reaches, so a busy machine holds
// them, and well under what waiting out the time-out took.
// The figures are the plain build's; a sanitizer build runs the same
// probes several times slower.
#if defined(__SANITIZE_ADDRESS__)
constexpr double kSanitizerSlowness = 3;
#else
constexpr double kSanitizerSlowness = 1;
#endif

TEST(ProbeTool, AHundredAndTwentyBoardsWithinTheirFiguresWrittenOnce) {
  const test_support::TempDir dir("e2e");
  FakeBoard banner(Behaviour::kAtOnce), silent(Behaviour::kSilent);
  const std::uint16_t closed = listtool::testing::ClosedPort();
  std::vector<list::BbsRecord> records;
  std::string adr;
  for (int i = 0; i < 120; ++i) {
    const std::string name = (i % 3 == 0 ? "BANNER " : i % 3 == 1 ? "SILENT " : "REFUSING ") + Num(i, 3);
    const std::uint16_t port = i % 3 == 0 ? banner.Port() : i % 3 == 1 ? silent.Port() : closed;
    records.push_back(MakeBoard(name, std::to_string(1000 + i)));
    adr += name + "\ttelnet://127.0.0.1:" + std::to_string(port) + "\r\n";
  }
  WriteFile(dir / "DIALDEX.DAT", ListBytes(records));
  WriteFile(dir / "DIALDEX.ADR", adr);

  const struct {
    int jobs;
    double figure, bound;  // seconds: what the run is to reach, what the test allows
  } runs[] = {{120, 0.6, 0.95}, {16, 1.5, 2.2}};
  for (const auto& r : runs) {
    SCOPED_TRACE(r.jobs);
    const ToolRun run = RunTool("probe --allow-private --timeout 1 --jobs " + std::to_string(r.jobs) + " " + dir.Prefix());
    std::cout << "probe of 120 boards at --jobs " << r.jobs << ": " << run.seconds << " s (figure " << r.figure
              << " s)\n";
    EXPECT_EQ(run.code, 0) << run.out;
    EXPECT_LT(run.seconds, r.bound * kSanitizerSlowness) << run.out;
    EXPECT_NE(run.out.find("120 boards probed: 80 up, 40 down\n"), std::string::npos) << run.out;
    EXPECT_EQ(Count(run.out, "\"Welcometo Alpha BBS\""), 40u) << run.out;
    EXPECT_EQ(Count(run.out, "(no banner)"), 40u) << run.out;
    EXPECT_EQ(Count(run.out, "  connection refused"), 40u) << run.out;
    for (int i = 0; i < 120; i += 3)
      EXPECT_NE(run.out.find("up    BANNER " + Num(i, 3) + "  "), std::string::npos) << i;
  }
  const list::ReachabilityRead read = list::LoadReachability(dir.Prefix());
  ASSERT_EQ(read.book.size(), 120u);
  for (const auto& [name, r] : read.book) {
    SCOPED_TRACE(name);
    if (name.rfind("REFUSING", 0) == 0) {
      EXPECT_EQ(r.failures, 2);
    } else {
      EXPECT_EQ(r.failures, 0);
      EXPECT_EQ(r.seenUp, r.checked);
      EXPECT_EQ(r.banner, name.rfind("BANNER", 0) == 0 ? "Welcometo Alpha BBS" : "");
    }
  }

  if (!HaveStrace()) return;
  const std::string trace = dir / "writes.trace";
  const ToolRun traced = RunTool("probe --allow-private --timeout 1 --jobs 120 " + dir.Prefix(),
                             Strace("-c -e trace=rename,renameat,renameat2,fsync -o '" + trace + "'"));
  EXPECT_EQ(traced.code, 0) << traced.out;
  // The summary's rows: % time, seconds, usecs/call, calls, [errors,] syscall.
  std::map<std::string, int> calls;
  std::istringstream rows(ReadFile(trace));
  for (std::string line; std::getline(rows, line);) {
    std::istringstream words(line);
    std::vector<std::string> w{std::istream_iterator<std::string>(words), {}};
    if (w.size() >= 5 && std::isdigit(static_cast<unsigned char>(w[3][0])) && w.back() != "total")
      calls[w.back()] = std::stoi(w[3]);
  }
  const int renames = calls["rename"] + calls["renameat"] + calls["renameat2"];
  std::cout << "one run's renames: " << renames << ", fsyncs: " << calls["fsync"] << "\n";
  // One replace of each side file the run writes: DIALDEX.RCH and DIALDEX.HIS.
  EXPECT_EQ(renames, 2) << ReadFile(trace);
  EXPECT_LE(calls["fsync"], 4) << ReadFile(trace);
}

// Stopped by ^C at its terminal or by SIGTERM, the probe writes what was
// done and says what was not.
TEST(ProbeTool, AStopWritesWhatWasDone) {
  const test_support::TempDir dir("e2e");
  FakeBoard atOnce(Behaviour::kAtOnce), silent(Behaviour::kSilent);
  WriteFile(dir / "DIALDEX.DAT", ListBytes({MakeBoard("FAST", "1"), MakeBoard("QUIET", "2"), MakeBoard("LATER", "3")}));
  WriteFile(dir / "DIALDEX.ADR", "FAST\ttelnet://127.0.0.1:" + std::to_string(atOnce.Port()) +
                                     "\r\nQUIET\ttelnet://127.0.0.1:" + std::to_string(silent.Port()) +
                                     "\r\nLATER\ttelnet://127.0.0.1:" + std::to_string(silent.Port()) + "\r\n");
  const struct {
    const char* name;
    int signal;
  } stops[] = {{"SIGINT", SIGINT}, {"SIGTERM", SIGTERM}};
  for (const auto& stop : stops) {
    SCOPED_TRACE(stop.name);
    std::remove((dir / "DIALDEX.RCH").c_str());
    PtySession s({kTool,
                  {"probe", "--allow-private", "--jobs", "2", "--timeout", "60", "--banner-wait", "60", dir.Prefix()},
                  dir.Path(),
                  {}});
    ASSERT_TRUE(s.WaitForText("up    FAST", 5000)) << s.Dump();
    ASSERT_TRUE(s.WaitForText("1/3", 2000)) << s.Dump();
    if (stop.signal == SIGINT) s.Send("\x03");
    else ::kill(s.Pid(), SIGTERM);
    EXPECT_EQ(s.WaitExit(5000), 128 + stop.signal);
    EXPECT_TRUE(s.WaitForText(std::string("1 board probed: 1 up, 0 down; stopped by ") + stop.name + ", 2 not probed",
                              100))
        << s.Dump();
    const list::ReachabilityBook book = list::LoadReachability(dir.Prefix()).book;
    ASSERT_EQ(book.size(), 1u) << ReadFile(dir / "DIALDEX.RCH");
    EXPECT_EQ(book.at("FAST").banner, "Welcometo Alpha BBS");
  }
}

}  // namespace
}  // namespace dialdex::e2e
