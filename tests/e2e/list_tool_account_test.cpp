// dialdex-list run by root on a board another account owns: refused before
// anything is read or written, with the exact command that runs it as the
// board's account, and that command works.
#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "e2e/harness/program_run.h"
#include "e2e/harness/pty_session.h"
#include "support/board_list.h"
#include "support/temp_dir.h"
#include "support/tool_for_any_account.h"

namespace dialdex::e2e {
namespace {

namespace fs = std::filesystem;

TEST(ListToolAccount, RootIsRefusedOnAnotherAccountsBoardWithTheCommandToRun) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root, and an account to own the board";
  test_support::TempDir temp("e2e");
  ::chmod(temp.Path().c_str(), 0755);  // the board's account reaches its board
  const std::string board = temp.Path() + "/board";
  fs::create_directory(board);
  const std::string list = test_support::RecordBytes("ALPHA BOARD", "(555)010-0001", "SYSOP");
  WriteFile(board + "/DIALDEX.DAT", list);
  WriteFile(temp.Path() + "/new.json", R"([{"name": "NEW BOARD", "phone": "(555)010-0002"}])");
  for (const std::string& p : {board, board + "/DIALDEX.DAT"}) ASSERT_EQ(::chown(p.c_str(), 65534, 65534), 0);
  const std::string nobody = ::getpwuid(65534)->pw_name;
  const std::string tool = test_support::ToolForAnyAccount(DIALDEX_BIN_DIR "/dialdex-list");

  const struct {
    const char* what;
    std::string args;
    const char* env;
  } cases[] = {
      {"check", "check " + board + "/", ""},
      {"import", "import " + temp.Path() + "/new.json " + board + "/", ""},
      {"import, strict modes off", "import " + temp.Path() + "/new.json " + board + "/", "DIALDEX_STRICT_MODES=no "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const ShellOutput refused = RunShell(std::string(c.env) + tool + " " + c.args);
    EXPECT_EQ(refused.code, 5) << refused.out;
    EXPECT_EQ(refused.out, "dialdex-list: refused: " + board + ": the board of " + nobody +
                               " (uid 65534), whose files only " + nobody + " may change: run it as " + nobody +
                               ": runuser -u " + nobody + " -- " + tool + " " + c.args + "\n");
    EXPECT_EQ(ReadFile(board + "/DIALDEX.DAT"), list);
    EXPECT_FALSE(fs::exists(board + "/DIALDEX.LCK")) << "nothing made there";
  }

  // The command it gives runs the tool as the board's account.
  const ShellOutput check = RunShell(tool + " check " + board + "/");
  const std::string command = check.out.substr(check.out.find(": runuser ") + 2);
  const ShellOutput asOwner = RunShell(command.substr(0, command.size() - 1));
  EXPECT_EQ(asOwner.code, 0) << command << asOwner.out;
  EXPECT_EQ(asOwner.out, board + "/DIALDEX.DAT: no problems found\n");
}

}  // namespace
}  // namespace dialdex::e2e
