// dialdex-list as a sysop runs it: the board's name found through the host's
// files as the door finds them, and an import while door nodes change the
// same list.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <latch>
#include <map>
#include <set>
#include <sstream>
#include <thread>

#include "e2e/harness/multinode_support.h"
#include "e2e/harness/program_run.h"
#include "present_host/host_file_images.h"
#include "support/crlf_text.h"
#include "support/temp_dir.h"
#include "unit/door/list_records.h"

namespace dialdex::e2e {
namespace {

using test_support::CrlfLines;

namespace fs = std::filesystem;
using list::BbsRecord;

using ToolRun = ProgramRun;

// The built program in `cwd`, with `env` laid over this process's
// environment (an empty value removes the variable).
ToolRun RunListTool(const std::vector<std::string>& args, const std::string& cwd,
                    const std::map<std::string, std::string>& env = {}) {
  std::vector<std::string> argv = {DIALDEX_BIN_DIR "/dialdex-list"};
  argv.insert(argv.end(), args.begin(), args.end());
  return RunProgram(argv, cwd, env);
}

// The door's text list of the three fixture boards, with this board name.
std::string ThreeBoardsText(const std::string& boardName) {
  std::string text = door::testing::Fixture("three.txt");
  const std::string board = "TEST BOARD";
  return text.replace(text.find(board), board.size(), boardName);
}

TEST(ListToolBoardName, ComesFromTheHostFilesAsTheDoorFindsThem) {
  const test_support::TempDir board("e2e");
  const std::string& dir = board.Path();
  fs::create_directories(dir + "/HOST");
  present_host::StandInHostFiles files;
  files.boardName = "THE LONG DISTANCE CALLERS HIDEAWAY BBS";  // longer than the screens show
  files.dataDir = "HOST\\";
  files.users = {present_host::StandInUser{"ANN CALLER", 20, 10}};
  ASSERT_TRUE(present_host::WriteHostFiles(dir + "/HOST", "", files));
  WriteFile(dir + "/DIALDEX.DAT", ListBytes({door::testing::ZuluTime(), door::testing::AlphaCentral(),
                                                        door::testing::MikesPlace()}));
  const std::string config = dir + "/HOST/CONFIG.SL2";
  const std::string configBefore = ReadFile(config);
  const std::map<std::string, std::string> noSlbbs = {{"SLBBS", ""}};

  // The host directory on the first line of the door's configuration, DOS style.
  WriteFile(dir + "/DIALDEX.CFG", CrlfLines({"HOST\\", "", "", "", "", "", "", "", "", "100"}));
  ToolRun run = RunListTool({"export"}, dir, noSlbbs);
  EXPECT_EQ(run.code, 0) << run.err;
  EXPECT_EQ(run.out, ThreeBoardsText(files.boardName));

  // No host directory there: SLBBS names it.
  WriteFile(dir + "/DIALDEX.CFG", CrlfLines({"", "", "", "", "", "", "", "", "", "100"}));
  run = RunListTool({"export"}, dir, {{"SLBBS", dir + "/HOST/"}});
  EXPECT_EQ(run.out, ThreeBoardsText(files.boardName));

  // No host files at all: the door's list then names no board, and says so.
  run = RunListTool({"export"}, dir, noSlbbs);
  EXPECT_EQ(run.code, 0);
  EXPECT_EQ(run.out, ThreeBoardsText(""));
  EXPECT_NE(run.err.find("--board-name"), std::string::npos) << run.err;

  // Nor host files, but the launcher's settings: the name it gives the door.
  WriteFile(dir + "/dialdex-session.cfg", "# the demo\nboard_name = FIRST\nboard_name =  THE SESSION BOARD \r\n");
  run = RunListTool({"export"}, dir, noSlbbs);
  EXPECT_EQ(run.code, 0) << run.err;
  EXPECT_EQ(run.out, ThreeBoardsText("THE SESSION BOARD"));
  EXPECT_EQ(run.err, "");
  // Run from elsewhere with the board's directory: its settings there.
  const test_support::TempDir elsewhere;
  run = RunListTool({"export", "--format", "html", dir + "/"}, elsewhere.Path(), noSlbbs);
  EXPECT_EQ(run.code, 0) << run.err;
  EXPECT_NE(run.out.find("<h1>THE SESSION BOARD BBS</h1>"), std::string::npos) << run.out;
  fs::remove(dir + "/dialdex-session.cfg");

  // A host configuration of another version is not guessed at.
  WriteFile(dir + "/HOST/CONFIG.SL2", configBefore.substr(0, 6000));
  run = RunListTool({"export", "--format", "html"}, dir, {{"SLBBS", dir + "/HOST/"}});
  EXPECT_EQ(run.code, 1);
  EXPECT_EQ(run.out, "");
  WriteFile(dir + "/HOST/CONFIG.SL2", configBefore);
  // The host's files are only read.
  EXPECT_EQ(ReadFile(config), configBefore);
}

// The names an import run reported refused for a full list; any other
// refusal is a failure of the test.
std::set<std::string> RefusedAsFull(const ToolRun& run, std::vector<std::string>& failures) {
  std::set<std::string> refused;
  std::istringstream lines(run.out);
  for (std::string line; std::getline(lines, line);) {
    if (line.find(": refused: ") == std::string::npos) continue;
    const auto open = line.find('"'), close = line.find('"', open + 1);
    if (line.find("the list is full") == std::string::npos || open == std::string::npos) {
      failures.push_back("import: " + line);
      continue;
    }
    refused.insert(line.substr(open + 1, close - open - 1));
  }
  return refused;
}

// Four door nodes add and kill while dialdex-list imports batch after batch
// into the same list, and a second run of it follows a source whose list
// grows, which starts close enough to 120 that every side meets the limit.
// In the end the file holds exactly what each side was told went in and was
// not killed, and no copy of it ever held more than 120.
TEST(ListToolImport, WhileDoorNodesAddAndKillNothingIsLostAndNeverPast120) {
  constexpr int kNodes = 4;
  constexpr int kPasses = 3;
  constexpr int kBase = 84;
  constexpr int kImports = 6;
  constexpr int kPerImport = 5;
  const std::vector<BbsRecord> base = BaseBoards(kBase);
  const test_support::TempDir board = MakeBoardDir(base);
  const std::string& dir = board.Path();

  ListWatcher watcher(dir + "/DIALDEX.DAT");
  const std::set<std::string> untouched = BaseNames(kNodes * kPasses + 1, kBase);
  watcher.Require(untouched);

  std::vector<std::set<std::string>> kept(kNodes);  // what each node added and did not kill
  std::vector<int> nodeRefused(kNodes, 0);
  std::vector<std::string> failures(kNodes + 1);
  std::set<std::string> imported;
  std::vector<std::string> importFailures;
  int sourceAdded = 0;
  std::vector<std::string> sourceFailures;
  std::latch ready(kNodes + 2);

  std::vector<std::thread> threads;
  for (int p = 0; p < kNodes; ++p) {
    threads.emplace_back([&, p] {
      RunNode(dir, p, ready, failures[static_cast<std::size_t>(p)], [&](Node& node, const std::string& me) {
        int serial = 0;
        for (int pass = 0; pass < kPasses; ++pass) {
          std::vector<std::pair<std::string, std::string>> entries;
          for (int i = 0; i < 3; ++i, ++serial)
            entries.emplace_back(me + " ADD " + Num(serial, 2), "2" + Num(p, 2) + "-" + Num(serial, 4));
          const std::vector<bool> added = node.Add(entries);
          for (std::size_t i = 0; i < entries.size(); ++i)
            if (added[i]) kept[static_cast<std::size_t>(p)].insert(entries[i].first);
            else ++nodeRefused[static_cast<std::size_t>(p)];
          const std::string baseKill = BaseName(pass * kNodes + p + 1);
          if (!node.Kill(baseKill)) throw NodeError(me + ": killing " + baseKill + " was refused");
          auto& mine = kept[static_cast<std::size_t>(p)];
          if (!mine.empty()) {
            const std::string victim = *mine.begin();
            if (!node.Kill(victim)) throw NodeError(me + ": killing " + victim + " was refused");
            mine.erase(mine.begin());
          }
        }
      });
    });
  }
  threads.emplace_back([&] {
    ready.arrive_and_wait();
    for (int batch = 0; batch < kImports; ++batch) {
      std::string json = "[";
      std::vector<std::string> names;
      for (int i = 0; i < kPerImport; ++i) {
        names.push_back("IMPORT " + Num(batch, 1) + "-" + Num(i, 1));
        json += std::string(i ? "," : "") + R"({"name":")" + names.back() + R"(","phone":"300-)" +
                Num(batch * 10 + i, 4) + R"("})";
      }
      json += "]";
      const std::string file = dir + "/batch" + Num(batch, 1) + ".json";
      WriteFile(file, json);
      const ToolRun run = RunListTool({"import", file, dir + "/"}, dir);
      if (run.code != 0 && run.code != 1) {
        importFailures.push_back("import exit " + std::to_string(run.code) + ": " + run.err);
        continue;
      }
      std::set<std::string> refused = RefusedAsFull(run, importFailures);
      // Past the list's room the rest of the file is left out, in its order.
      if (const auto at = run.out.find(" left out"); at != std::string::npos) {
        const int leftOut = std::stoi(run.out.substr(run.out.rfind(", ", at) + 2));
        for (int i = kPerImport - leftOut; i < kPerImport; ++i) refused.insert(names[static_cast<std::size_t>(i)]);
      }
      if ((run.code == 1) != !refused.empty()) importFailures.push_back("import exit 1 without a refusal: " + run.out);
      for (const std::string& n : names)
        if (!refused.contains(n)) imported.insert(n);
    }
  });
  // The source's list grows by four a batch; what did not fit before is
  // offered again.
  threads.emplace_back([&] {
    ready.arrive_and_wait();
    std::string entries;
    for (int batch = 0; batch < 3; ++batch) {
      for (int i = 0; i < 4; ++i)
        entries += std::string(entries.empty() ? "" : ",") + R"({"name":"SOURCE )" + Num(batch * 4 + i, 2) +
                   R"(","phone":"400-)" + Num(batch * 4 + i, 4) + R"("})";
      const std::string file = dir + "/source.json";
      WriteFile(file, "[" + entries + "]");
      const ToolRun run = RunListTool({"import", "--update", "--source", "peer", file, dir + "/"}, dir);
      const auto at = run.out.find(" entries read: ");
      if ((run.code != 0 && run.code != 1) || at == std::string::npos) {
        sourceFailures.push_back("source update exit " + std::to_string(run.code) + ": " + run.out + run.err);
        continue;
      }
      sourceAdded += std::stoi(run.out.substr(at + 15));
    }
  });
  for (auto& t : threads) t.join();
  watcher.Stop();
  for (const auto& f : sourceFailures) ADD_FAILURE() << f;

  for (const auto& p : watcher.Problems()) ADD_FAILURE() << "reader: " << p;
  for (const auto& f : failures)
    if (!f.empty()) ADD_FAILURE() << f;
  for (const auto& f : importFailures) ADD_FAILURE() << f;
  EXPECT_LE(watcher.MostRecords(), 120);

  std::set<std::string> expected(untouched.begin(), untouched.end());
  for (const auto& k : kept) expected.insert(k.begin(), k.end());
  expected.insert(imported.begin(), imported.end());
  const std::string bytes = ReadFile(dir + "/DIALDEX.DAT");
  ASSERT_EQ(ListProblem(bytes), "");
  const std::vector<std::string> names = NamesOf(RecordsOf(bytes));
  const auto fromSource = std::count_if(names.begin(), names.end(), [](const std::string& n) { return n.rfind("SOURCE ", 0) == 0; });
  EXPECT_EQ(fromSource, sourceAdded) << "the source's entries the tool said it added";
  EXPECT_GT(sourceAdded, 0) << "the source's update ran beside the nodes";
  for (const std::string& n : names)
    if (n.rfind("SOURCE ", 0) == 0) expected.insert(n);
  EXPECT_EQ(std::set<std::string>(names.begin(), names.end()), expected);
  EXPECT_EQ(names.size(), expected.size()) << "a name twice";
  // More was asked for than fits, so the limit was met on one side or both.
  int refused = kImports * kPerImport - static_cast<int>(imported.size());
  for (int r : nodeRefused) refused += r;
  EXPECT_GE(refused, 6);
}

}  // namespace
}  // namespace dialdex::e2e
