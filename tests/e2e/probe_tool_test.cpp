// dialdex-list's addresses and probe as a sysop runs them: the progress bar
// only on a terminal, and addresses that stay with their boards while door
// nodes add, rename and kill, imports add and probes write beside them.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <latch>
#include <map>
#include <mutex>
#include <set>
#include <thread>

#include "e2e/harness/multinode_support.h"
#include "e2e/harness/pty_session.h"
#include "list/address_book.h"
#include "list/reachability.h"
#include "support/temp_dir.h"
#include "unit/door/list_records.h"
#include "unit/door/record_helpers.h"
#include "unit/listtool/fake_board.h"

namespace dialdex::e2e {
namespace {

using listtool::testing::Behaviour;
using listtool::testing::FakeBoard;

constexpr char kTool[] = DIALDEX_BIN_DIR "/dialdex-list";

// Standard output (and error) of the tool through a pipe.
std::string RunPiped(const std::string& args) {
  std::string out;
  // The arguments pass through the shell unquoted, so paths given here must hold no spaces or
  // other characters the shell treats specially.
  FILE* pipe = ::popen((std::string(kTool) + " " + args + " 2>&1").c_str(), "r");
  // An empty result fails the callers too, as each looks for a summary line in the text. The
  // tool's exit status is not passed on.
  if (pipe == nullptr) return out;
  char buffer[4096];
  for (std::size_t got; (got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) out.append(buffer, got);
  ::pclose(pipe);
  return out;
}

// One board answers at once and the other accepts the call but stays silent, which holds the probe
// at 1/2 until its timeout. Both count as up, so a connection is enough without any text.
TEST(ProbeTool, AProgressBarOnATerminalOnly) {
  const test_support::TempDir dir("e2e");
  FakeBoard atOnce(Behaviour::kAtOnce), silent(Behaviour::kSilent);
  WriteFile(dir / "DIALDEX.DAT", ListBytes({MakeBoard("FAST", "1"), MakeBoard("QUIET", "2")}));
  WriteFile(dir / "DIALDEX.ADR", "FAST\ttelnet://127.0.0.1:" + std::to_string(atOnce.Port()) +
                                     "\r\nQUIET\ttelnet://127.0.0.1:" + std::to_string(silent.Port()) + "\r\n");

  // The timeout of 3 seconds leaves room to see the half-way bar, awaited for at most 2.5 seconds,
  // before the quiet board is done.
  PtySession s({kTool, {"probe", "--timeout", "3", dir.Prefix()}, dir.Path(), {}});
  // The fast board's line stands above the bar while the quiet one is waited for.
  ASSERT_TRUE(s.WaitForText("1/2", 2500)) << s.Dump();
  ASSERT_TRUE(s.WaitForText("up    FAST", 100)) << s.Dump();
  // The bar is 30 cells wide, so one board of two fills 15. It stands on row 2, under the fast
  // board's line.
  EXPECT_EQ(s.RowText(2).rfind("[###############               ] 1/2", 0), 0u) << s.Dump();
  EXPECT_EQ(s.WaitExit(6000), 0);
  EXPECT_TRUE(s.WaitForText("2 boards probed: 2 up, 0 down", 100)) << s.Dump();
  EXPECT_EQ(s.Dump().find("2/2"), std::string::npos) << "the bar is cleared at the end:\n" << s.Dump();

  const std::string piped = RunPiped("probe --timeout 1 " + dir.Prefix());
  EXPECT_NE(piped.find("2 boards probed: 2 up, 0 down\n"), std::string::npos) << piped;
  // The search is for any one of carriage return, escape or opening bracket, not for the three in
  // a row, so a bare bar without control codes would be caught as well.
  EXPECT_EQ(piped.find_first_of("\r\x1b["), std::string::npos) << "no bar in a pipe:\n" << piped;
}

// Each board's own address, from its phone number (unique, kept by a rename):
// a port nothing listens on, so probes fail at once.
std::string AddressOf(const std::string& phone) {
  // The digits are read as one number and folded into ports 40000 to 59999: 201-0003 gives
  // 2010003, remainder 10003, port 50003. The number must fit an int, so phones here stay short.
  int sum = 0;
  for (char c : phone)
    if (c >= '0' && c <= '9') sum = sum * 10 + (c - '0');
  return "telnet://127.0.0.1:" + std::to_string(40000 + sum % 20000);
}

// Four door nodes, one importer and one prober work on the same directory at once. Each change is
// noted in the model only after the door or tool has reported it done, and once all threads have
// ended the list and address book are compared with the model.
TEST(ProbeTool, AddressesStayWithTheirBoardsWhileNodesImportsAndProbesRun) {
  constexpr int kNodes = 4;
  constexpr int kPasses = 2;
  const test_support::TempDir board = MakeBoardDir(BaseBoards(20));
  const std::string dir = board.Path() + "/";

  // Guards both model and gone while the threads run; after the joins they are read without it.
  std::mutex modelMutex;
  std::map<std::string, std::string> model;  // name on file -> address it must have
  std::set<std::string> gone;                // names killed or renamed away
  // The doors write the addresses themselves: Add asks for each, Edit keeps it.
  auto give = [&](const std::string& name, const std::string& phone) {
    std::lock_guard lock(modelMutex);
    model[name] = AddressOf(phone);
  };
  auto forget = [&](const std::string& name) {
    // A rename calls this for the old name and then give for the new one. Names carry a pass or
    // serial number and are not used again, so a name in gone does not come back.
    std::lock_guard lock(modelMutex);
    model.erase(name);
    gone.insert(name);
  };

  // One slot per node, then one for the importer and one for the prober. Each thread writes only
  // its own slot, so no lock is needed.
  std::vector<std::string> failures(kNodes + 2);
  std::latch ready(kNodes + 2);
  std::atomic<int> nodesLeft{kNodes};
  std::vector<std::thread> threads;
  for (int p = 0; p < kNodes; ++p) {
    threads.emplace_back([&, p] {
      const std::string me = "N" + Num(p, 1);
      try {
        Node node(dir, "node " + me);
        node.AnswerAddresses([](const std::string&, const std::string& phone) { return AddressOf(phone); });
        node.StartAlongside(ready);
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
          // With two entries or more, the renamed front and the killed back are different boards.
          // Each node is left with its renamed entry and one added in the last pass: REN 01 and
          // ADD 02.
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
            // No other thread touches this node's entries, so a refusal is a failure rather than a
            // lost race.
            if (!node.Kill(victim)) throw NodeError(me + ": killing " + victim + " was refused");
            forget(victim);
            mine.pop_back();
          }
        }
        node.Quit();
      } catch (const std::exception& e) {
        failures[static_cast<std::size_t>(p)] = e.what();
      }
      // Counted down outside the try block, so a node that failed is counted too; otherwise the
      // prober would loop for ever and the join never return.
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
      const std::string out = RunPiped("probe --timeout 1 --jobs 4 " + dir);
      // Only the summary line is required. The up and down counts vary with what the nodes have
      // done by then.
      if (out.find(" probed: ") == std::string::npos) failures[kNodes + 1] = "probe: " + out;
    }
  });
  for (auto& t : threads) t.join();
  for (const auto& f : failures)
    if (!f.empty()) ADD_FAILURE() << f;

  int renamed = 0;
  for (const auto& [name, address] : model) renamed += name.find(" REN ") != std::string::npos;
  // These two checks keep the test from passing on an idle run: at least one rename, and the nine
  // imports plus one entry per node.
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
    // Boards not in the model, such as the base ones, were given no address and must show none.
    EXPECT_EQ(list::AddressFor(read.book, records, name), want == model.end() ? "" : want->second)
        << "the address of " << name;
  }
  for (const auto& [name, address] : model) EXPECT_TRUE(onFile.contains(name)) << name << " lost from the list";
  for (const std::string& name : gone) EXPECT_EQ(list::AddressFor(read.book, records, name), "") << name;
  // The next write leaves no line of a board that is gone.
  ASSERT_TRUE(list::SetAddress(dir, "BASE 001", ""));
  for (const auto& [name, entry] : list::LoadAddressBook(dir).book)
    EXPECT_TRUE(onFile.contains(name)) << "a line left for " << name;
  // Reachability may still name a board killed or renamed since it was probed, so names in gone
  // are accepted here, unlike in the address book.
  for (const auto& [name, r] : list::LoadReachability(dir).book)
    EXPECT_TRUE(onFile.contains(name) || gone.contains(name)) << "reachability of a board never on file: " << name;
}

}  // namespace
}  // namespace dialdex::e2e
