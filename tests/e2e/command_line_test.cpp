// Every program's command line: --help, --version, an unknown option, and --
// ending the options so that an operand may begin with "-".
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "e2e/harness/pty_session.h"
#include "support/temp_dir.h"

namespace dialdex::e2e {
namespace {

namespace fs = std::filesystem;

const char* const kPrograms[] = {"dialdex",  "dialdex-config", "dialdex-session", "dialdex-monitor",
                                 "dosadapt", "dialdex-call",   "make-demo-list"};

struct Ran {
  int status;
  std::string out;
  std::string err;
};

class CommandLine : public ::testing::Test {
 protected:
  // Runs a program in cwd_ without a terminal (stdin from /dev/null); its
  // output is kept outside, so that cwd_ shows what the program itself made.
  Ran RunProgram(const std::string& program, const std::string& args) {
    const std::string command = "cd '" + cwd_ + "' && timeout 20 '" DIALDEX_BIN_DIR "/" + program + "' " + args +
                                " </dev/null >'" + spool_ + "/out' 2>'" + spool_ + "/err'";
    const int raw = std::system(command.c_str());
    return Ran{WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, ReadFile(spool_ + "/out"), ReadFile(spool_ + "/err")};
  }
  bool CwdEmpty() const { return fs::is_empty(cwd_); }
  const test_support::TempDir cwdDir_{"e2e"}, spoolDir_{"e2e"};
  const std::string cwd_ = cwdDir_.Path(), spool_ = spoolDir_.Path();
};

TEST_F(CommandLine, HelpVersionAndUnknownOptionsTheSameWayForEveryProgram) {
  struct Case {
    const char* args;
    int status;
    bool usageOnStdout, usageOnStderr, version;
  } cases[] = {
      {"--help", 0, true, false, false},
      {"-h", 0, true, false, false},
      {"--version", 0, false, false, true},
      {"--no-such-option", 64, false, true, false},
      {"-q", 64, false, true, false},
      {"x --no-such-option", 64, false, true, false},  // after an operand too
  };
  for (const char* program : kPrograms) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(program) + " " + c.args);
      const Ran ran = RunProgram(program, c.args);
      const std::string usage = std::string("usage: ") + program;
      EXPECT_EQ(ran.status, c.status);
      EXPECT_EQ(ran.out.rfind(usage, 0) == 0, c.usageOnStdout) << ran.out;
      EXPECT_EQ(ran.err.find(usage) != std::string::npos, c.usageOnStderr) << ran.err;
      if (c.version) {
        EXPECT_EQ(ran.out, std::string(program) + " " DIALDEX_VERSION "\n");
      }
      EXPECT_TRUE(CwdEmpty()) << "a file was made in " << cwd_;
      fs::remove_all(cwd_);
      fs::create_directory(cwd_);
    }
  }
}

// What each program does with an operand that begins with "-" after --.
TEST_F(CommandLine, DashDashLetsAnOperandBeginWithADash) {
  // The door takes it as its data prefix and makes its list there.
  fs::create_directory(cwd_ + "/-lists");
  {
    PtySession door(LaunchOptions{DIALDEX_BIN_DIR "/dialdex", {"--", "-lists/"}, cwd_, {}});
    EXPECT_TRUE(door.WaitForText("Press Any Key...")) << door.Dump();
    EXPECT_EQ(fs::file_size(cwd_ + "/-lists/DIALDEX.DAT"), 371u);
  }
  // The configuration program ignores operands and opens its editor.
  {
    PtySession config(LaunchOptions{DIALDEX_BIN_DIR "/dialdex-config", {"--", "-x"}, cwd_, {}});
    EXPECT_TRUE(config.WaitForText("Path to CONFIG.SL2/DIALDEX.CFG: ")) << config.Dump();
  }
  // The monitor waits for the file of that name.
  {
    PtySession monitor(LaunchOptions{DIALDEX_BIN_DIR "/dialdex-monitor", {"--", "-NODE1.SCR"}, cwd_, {}});
    EXPECT_TRUE(monitor.WaitForText("No node screen yet: -NODE1.SCR")) << monitor.Dump();
    monitor.Send("q");
    EXPECT_EQ(monitor.WaitExit(), 0);
  }
  // The launcher looks for the drop file of that name.
  Ran session = RunProgram("dialdex-session", "-- -DOOR32.SYS 1 -lists");
  EXPECT_EQ(session.status, 65);
  EXPECT_NE(session.err.find("-DOOR32.SYS"), std::string::npos) << session.err;
  // dosadapt hands everything after the tool's name to the tool's tail.
  Ran adapt = RunProgram("dosadapt", "-- pkzip -ex");
  EXPECT_EQ(adapt.status, 2);
  EXPECT_EQ(adapt.err, "dosadapt: pkzip: no archive given\n");
}

TEST_F(CommandLine, AMissingSettingsValueIsAUsageErrorForBothTools) {
  for (const char* program : {"dialdex-session", "dialdex-monitor"}) {
    SCOPED_TRACE(program);
    const Ran ran = RunProgram(program, "--settings");
    EXPECT_EQ(ran.status, 64);
    EXPECT_EQ(ran.err.rfind(std::string(program) + ": option --settings needs a value; usage: ", 0), 0u) << ran.err;
    EXPECT_EQ(ran.err.find('\n'), ran.err.size() - 1) << ran.err;
  }
}

TEST_F(CommandLine, TheMonitorRefusesATerminalSmallerThanTheNodesScreen) {
  for (const char* size : {"rows 24 cols 80", "rows 25 cols 79"}) {
    SCOPED_TRACE(size);
    PtySession monitor(LaunchOptions{"/bin/sh",
                                     {"-c", std::string("stty ") + size + "; exec '" DIALDEX_BIN_DIR
                                                                           "/dialdex-monitor' NODE1.SCR"},
                                     cwd_,
                                     {}});
    EXPECT_TRUE(monitor.WaitForText("a node's screen needs 80 x 25")) << monitor.Dump();
    EXPECT_EQ(monitor.WaitExit(), 69);
  }
}

}  // namespace
}  // namespace dialdex::e2e
