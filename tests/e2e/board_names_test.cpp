// A board is one board whatever blanks its name is typed with, and its lines
// in the side files stay with it: names that differ only in blanks are
// refused by Add and by every import, and a local entry renamed to the name
// of a killed imported board never becomes an import that import --update
// may overwrite.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "e2e/harness/door_steps.h"
#include "e2e/harness/multinode_support.h"
#include "e2e/harness/pty_session.h"
#include "support/temp_dir.h"

namespace dialdex::e2e {
namespace {

struct ToolRun {
  int code = -1;
  std::string out;
};

// dialdex-list on its own pty, to its end.
ToolRun ListTool(const std::vector<std::string>& args, const std::string& cwd) {
  PtySession s(LaunchOptions{DIALDEX_BIN_DIR "/dialdex-list", args, cwd, {}});
  ToolRun run;
  run.code = s.WaitExit(20000);
  run.out = s.Output();
  return run;
}

std::size_t Count(const std::string& text, const std::string& part) {
  std::size_t n = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

TEST(BoardNames, LookAlikeNamesAreRefusedByAdd) {
  const test_support::TempDir dir = MakeBoardDir({MakeBoard("ALPHA BOARD", "555-0001")});
  const std::string before = ReadFile(dir / "DIALDEX.DAT");
  std::unique_ptr<PtySession> door = LaunchDoor(dir.Path());
  PtySession& s = *door;
  ASSERT_TRUE(s.WaitForRow(23, "Press Any Key...")) << s.Dump();
  s.Send(" ");
  ASSERT_TRUE(s.WaitForRow(23, "Command:")) << s.Dump();
  s.Send("A");
  const char* typed[] = {"ALPHA BOARD ", " ALPHA BOARD", "ALPHA  BOARD", "  alpha   board  "};
  int phone = 10;
  for (const char* name : typed) {
    SCOPED_TRACE(std::string("\"") + name + "\"");
    ASSERT_TRUE(s.WaitForRow(20, "Enter Bulletin Board Name")) << s.Dump();
    s.Send(std::string(name) + "\r555-00" + std::to_string(phone++) + "\r" + std::string(10, '\r'));
    ASSERT_TRUE(s.WaitForRow(24, "That BBS is already on file.  Press Any Key..")) << s.Dump();
    s.Send(" ");
    ASSERT_TRUE(s.WaitForRow(23, "Add another BBS?")) << s.Dump();
    s.Send("Y");
  }
  // A new board typed with blanks is stored in the one form.
  ASSERT_TRUE(s.WaitForRow(20, "Enter Bulletin Board Name")) << s.Dump();
  s.Send(" beta   board \r555-0099\r" + std::string(10, '\r'));
  ASSERT_TRUE(s.WaitForRow(23, "Save Entry?")) << s.Dump();
  s.Send("Y");
  ASSERT_TRUE(s.WaitForRow(23, "Add another BBS?")) << s.Dump();
  s.Send("N");
  ASSERT_TRUE(s.WaitForRow(23, "Command:")) << s.Dump();
  EXPECT_EQ(ReadFile(dir / "DIALDEX.DAT"), before + ListBytes({MakeBoard("BETA BOARD", "555-0099")}));
  ASSERT_NO_FATAL_FAILURE(QuitTheDoor(s));
}

TEST(BoardNames, LookAlikeNamesAreRefusedByEveryImport) {
  const std::string file =
      R"([{"name":"ALPHA BOARD ","phone":"1"},{"name":" ALPHA BOARD","phone":"2"},)"
      R"({"name":"ALPHA  BOARD","phone":"3"},{"name":"ALPHA\u00a0BOARD","phone":"4"}])";
  const struct {
    std::vector<std::string> how;
    const char* each;     // said of every entry
    const char* summary;  // the last line
  } runs[] = {
      {{"import"}, "refused: the name is on file already", "4 entries read: 0 added, 4 refused"},
      {{"import", "--update"}, "this board's own entry, not changed: phone: \"555-0001\" -> ",
       "4 entries read: 0 added, 0 updated, 0 unchanged, 4 this board's own (not changed), 0 refused"},
  };
  for (const auto& run : runs) {
    SCOPED_TRACE(run.how.back());
    const test_support::TempDir dir = MakeBoardDir({MakeBoard("ALPHA BOARD", "555-0001")});
    WriteFile(dir / "boards.json", file);
    const std::string before = ReadFile(dir / "DIALDEX.DAT");
    std::vector<std::string> args = run.how;
    args.insert(args.end(), {"--format", "json", "boards.json", "./"});
    const ToolRun r = ListTool(args, dir.Path());
    EXPECT_EQ(Count(r.out, run.each), 4u) << r.out;
    EXPECT_NE(r.out.find(run.summary), std::string::npos) << r.out;
    EXPECT_EQ(ReadFile(dir / "DIALDEX.DAT"), before) << "no second ALPHA BOARD";
  }
}

// An imported board is killed, a local entry renamed to its name; the next
// import --update of the same file must leave that local entry as it is.
TEST(BoardNames, ALocalEntryRenamedToAKilledImportsNameIsNeverUpdated) {
  const test_support::TempDir dir =
      MakeBoardDir({MakeBoard("LOCAL BOARD", "555-0001"), MakeBoard("OTHER BOARD", "555-0002")});
  WriteFile(dir / "boards.json",
            R"([{"name":"REMOTE BOARD","phone":"555-0003","sysop":"THEIR SYSOP","address":"telnet://remote.example"}])");
  const auto import = [&](bool update) {
    std::vector<std::string> args = {"import"};
    if (update) args.push_back("--update");
    args.insert(args.end(), {"--format", "json", "boards.json", "./"});
    return ListTool(args, dir.Path());
  };
  ASSERT_EQ(import(false).code, 0);
  ASSERT_NE(ReadFile(dir / "DIALDEX.ADR").find("REMOTE BOARD\ttelnet://remote.example\timported"), std::string::npos);

  Node node(dir.Path(), "node");
  node.Start();
  ASSERT_TRUE(node.Kill("REMOTE BOARD"));
  EXPECT_EQ(ReadFile(dir / "DIALDEX.ADR").find("REMOTE BOARD"), std::string::npos) << "the killed board's line goes";
  ASSERT_TRUE(node.Edit("LOCAL BOARD", "REMOTE BOARD"));
  node.Quit();
  const std::string renamed = ReadFile(dir / "DIALDEX.DAT");
  EXPECT_EQ(ReadFile(dir / "DIALDEX.ADR").find("imported"), std::string::npos) << ReadFile(dir / "DIALDEX.ADR");

  const ToolRun update = import(true);
  EXPECT_EQ(update.code, 0) << update.out;
  EXPECT_NE(update.out.find("this board's own entry, not changed"), std::string::npos) << update.out;
  EXPECT_EQ(ReadFile(dir / "DIALDEX.DAT"), renamed) << "the local entry, byte for byte";
}

}  // namespace
}  // namespace dialdex::e2e
