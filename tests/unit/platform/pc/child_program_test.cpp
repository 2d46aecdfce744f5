// Child programs started for real: name resolution, argument splitting, the
// length limits, the exit status and the state a child starts in.
#include "platform/pc/child_program.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <cstdlib>
#include <optional>
#include <sstream>
#include <string>
#include <utility>

#include "support/scoped_cwd.h"
#include "support/temp_dir.h"
#include "unit/door/door_fixture.h"
#include "unit/door/list_records.h"
#include "support/program_settings.h"

namespace dialdex::platform {
namespace {

using door::testing::ReadFile;
using test_support::TempDir;
using door::testing::WriteFile;

class ChildProgramTest : public ::testing::Test {
 protected:
  TempDir temp;
  std::string Log() const { return temp.Prefix() + "args.log"; }
  // A program that writes each of its arguments on a line of the log.
  std::string MakeEcho(const std::string& relative) {
    const std::string path = temp.Prefix() + relative;
    WriteFile(path, "#!/bin/sh\nfor a in \"$@\"; do printf '[%s]\\n' \"$a\"; done > '" + Log() + "'\nexit 7\n");
    ::chmod(path.c_str(), 0755);
    return path;
  }
};

TEST_F(ChildProgramTest, ResolvesTheDosNameAndSplitsTheTailAtBlanks) {
  ::mkdir((temp.Prefix() + "Arc").c_str(), 0755);
  MakeEcho("Arc/pkzip.exe");
  const int status = RunChildProgram(temp.Prefix() + "ARC\\PKZIP.EXE", "  A   x\\Y.ZIP *.TXT;$(id) ", nullptr);
  EXPECT_EQ(status, 7);
  // No shell: wildcards, separators and substitutions arrive as typed.
  EXPECT_EQ(ReadFile(Log()), "[A]\n[x\\Y.ZIP]\n[*.TXT;$(id)]\n");
}

TEST_F(ChildProgramTest, TailCutAt126AndPathAt79) {
  // The program's own name is 79 characters; the path given runs past it.
  std::string name = temp.Prefix();
  name += std::string(79 - name.size(), 'P');
  ASSERT_EQ(name.size(), 79u);
  MakeEcho(name.substr(temp.Prefix().size()));

  const std::string tail = std::string(120, 'a') + " bcdefghij";  // 131 characters
  EXPECT_EQ(RunChildProgram(name + "IGNORED.EXE", tail, nullptr), 7);
  EXPECT_EQ(ReadFile(Log()), "[" + std::string(120, 'a') + "]\n[bcdef]\n");
}

// Started in another directory, a child is still found from the door's own,
// by a relative name too.
TEST_F(ChildProgramTest, StartsInTheWorkDirectoryGiven) {
  ::mkdir((temp.Prefix() + "ARC").c_str(), 0755);
  ::mkdir((temp.Prefix() + "WORK").c_str(), 0700);
  const std::string pwd = temp.Prefix() + "ARC/PWD.EXE";
  WriteFile(pwd, "#!/bin/sh\npwd -P > '" + Log() + "'\n");
  ::chmod(pwd.c_str(), 0755);
  const int work = ::open((temp.Prefix() + "WORK").c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  ASSERT_GE(work, 0);
  const std::string real = std::filesystem::canonical(temp.Path()).string();
  for (const std::string& program : {pwd, std::string("ARC\\PWD.EXE")}) {
    SCOPED_TRACE(program);
    test_support::ScopedCwd here(temp.Path());
    EXPECT_EQ(RunChildProgram(program, "", nullptr, std::nullopt, work).status, 0);
    EXPECT_EQ(ReadFile(Log()), real + "/WORK\n");
  }
  ::close(work);
}

TEST_F(ChildProgramTest, MinusOneWhenTheProgramCannotStart) {
  EXPECT_EQ(RunChildProgram(temp.Prefix() + "NOPE.EXE", "x", nullptr), -1);
  WriteFile(temp.Prefix() + "PLAIN.EXE", "not a program");
  ::chmod((temp.Prefix() + "PLAIN.EXE").c_str(), 0644);
  EXPECT_EQ(RunChildProgram(temp.Prefix() + "PLAIN.EXE", "x", nullptr), -1);
}

TEST_F(ChildProgramTest, ChildStartsWithDefaultSignalsAndNoneOfTheDoorsFiles) {
  const std::string probe = temp.Prefix() + "PROBE.EXE";
  const int fd = ::open("/dev/null", O_RDONLY);  // without close-on-exec
  ASSERT_GE(fd, 3);
  // grep reads its own state: the shell's changes while it forks or waits
  // are not the child's start.
  WriteFile(probe, "#!/bin/sh\n"
                   "[ -e /proc/$$/fd/" + std::to_string(fd) + " ] && echo LEAKED > '" + Log() + ".fd'\n"
                   "exec grep -E '^Sig(Ign|Blk)' /proc/self/status > '" + Log() + "'\n");
  ::chmod(probe.c_str(), 0755);

  struct sigaction ignore {}, oldTerm {}, oldPipe {};
  ignore.sa_handler = SIG_IGN;
  ::sigaction(SIGTERM, &ignore, &oldTerm);
  ::sigaction(SIGPIPE, &ignore, &oldPipe);
  sigset_t block, oldMask;
  sigemptyset(&block);
  sigaddset(&block, SIGUSR1);
  ::sigprocmask(SIG_BLOCK, &block, &oldMask);

  const int status = RunChildProgram(probe, "", nullptr);

  ::sigprocmask(SIG_SETMASK, &oldMask, nullptr);
  ::sigaction(SIGTERM, &oldTerm, nullptr);
  ::sigaction(SIGPIPE, &oldPipe, nullptr);
  ::close(fd);

  EXPECT_EQ(status, 0);
  EXPECT_EQ(ReadFile(Log()), "SigBlk:\t0000000000000000\nSigIgn:\t0000000000000000\n");
  EXPECT_EQ(ReadFile(Log() + ".fd"), "");
  // The door's own handling is back after the child.
  struct sigaction now {};
  ::sigaction(SIGINT, nullptr, &now);
  EXPECT_NE(now.sa_handler, SIG_IGN);
}

// A child's environment is the one built for it: the usual PATH where that
// names none, and nothing the program itself inherited (BASH_ENV would run
// a file of someone else's choosing in a shell-script adapter).
TEST_F(ChildProgramTest, ChildEnvironmentIsOnlyWhatItIsGiven) {
  const std::string probe = temp.Prefix() + "ENV.EXE";
  WriteFile(probe, "#!/bin/sh\n/usr/bin/env | /usr/bin/sort > '" + Log() + "'\n");
  ::chmod(probe.c_str(), 0755);
  ::setenv("BASH_ENV", "/tmp/evil", 1);
  ::setenv("DIALDEX_DOSADAPT", "/bin/bash", 1);
  const struct {
    std::vector<std::string> given;
    std::string expect;
  } cases[] = {
      {{}, "PATH=/usr/local/bin:/usr/bin:/bin\n"},
      {{"PATH="}, "PATH=/usr/local/bin:/usr/bin:/bin\n"},
      {{"PATH=/opt/bbs/bin:/usr/bin", "DIALDEX_ESCAPE_CONTROLS=yes"},
       "DIALDEX_ESCAPE_CONTROLS=yes\nPATH=/opt/bbs/bin:/usr/bin\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.expect);
    const ChildOutcome outcome = RunChildProgram(probe, "", nullptr, std::nullopt, -1, std::nullopt, c.given);
    EXPECT_EQ(outcome.status, 0);
    // sh may add PWD, SHLVL and _ of its own.
    std::string seen;
    std::istringstream lines(ReadFile(Log()));
    for (std::string line; std::getline(lines, line);)
      if (!line.starts_with("PWD=") && !line.starts_with("SHLVL=") && !line.starts_with("_=")) seen += line + "\n";
    EXPECT_EQ(seen, c.expect);
  }
  ::unsetenv("BASH_ENV");
  ::unsetenv("DIALDEX_DOSADAPT");
}

// The caller's line as a test plays it: gone after `callsLeft` looks; the
// child's last byte passed when it was made.
class LineThatDrops : public TerminalHandOver {
 public:
  explicit LineThatDrops(int callsLeft) : callsLeft_(callsLeft) {}
  void Suspend() override {}
  void Resume() override {}
  bool RelayChildLine(int timeoutMs) override {
    TerminalHandOver::RelayChildLine(timeoutMs);
    return --callsLeft_ > 0;
  }
  std::optional<std::chrono::steady_clock::time_point> LastChildByte() const override { return made_; }

 private:
  int callsLeft_;
  std::chrono::steady_clock::time_point made_ = std::chrono::steady_clock::now();
};

// How each run ends, and the line the sysop log gets for it. The hung child
// ignores the polite signals and has a child of its own: the whole group goes.
TEST_F(ChildProgramTest, EndingsAndTheirLogLines) {
  const std::string log = temp.Prefix() + "sysop.log";
  ::setenv("DIALDEX_LOG", log.c_str(), 1);
  dialdex::test_support::ReloadPcSettings();
  const std::string hung = temp.Prefix() + "HUNG.EXE";
  WriteFile(hung, "#!/bin/sh\ntrap '' HUP TERM\nsleep 1000 &\necho $! > '" + Log() +
                      "'\nwhile :; do wait; done\n");
  ::chmod(hung.c_str(), 0755);
  const std::string fails = temp.Prefix() + "FAILS.EXE";
  WriteFile(fails, "#!/bin/sh\nexit 3\n");
  ::chmod(fails.c_str(), 0755);
  const std::string ok = temp.Prefix() + "OK.EXE";
  WriteFile(ok, "#!/bin/sh\nexit 0\n");
  ::chmod(ok.c_str(), 0755);
  const std::string killed = temp.Prefix() + "KILLED.EXE";
  WriteFile(killed, "#!/bin/sh\nkill -TERM $$\n");
  ::chmod(killed.c_str(), 0755);

  using Clock = std::chrono::steady_clock;
  struct Case {
    const char* what;
    std::string program;
    int lineLooks;  // before the line drops; 0: it never does
    bool deadline;
    ChildEnd end;
    int status;
    std::string logged;  // "" for no line
    std::optional<std::chrono::milliseconds> quiet = std::nullopt;
  } cases[] = {
      {"exit 0", ok, 0, false, ChildEnd::kExited, 0, ""},
      {"exit 3", fails, 0, false, ChildEnd::kExited, 3, ""},  // the caller's line tells it
      {"signal", killed, 0, false, ChildEnd::kExited, 128 + SIGTERM, "killed by SIGTERM"},
      {"no program", temp.Prefix() + "NONE.EXE", 0, false, ChildEnd::kExited, -1, ""},
      {"hang-up", hung, 10, false, ChildEnd::kHangUp, 128 + SIGKILL, "ended: the caller hung up"},
      {"time limit", hung, 0, true, ChildEnd::kTimeLimit, 128 + SIGKILL, "ended: the caller's time ran out"},
      {"nothing moves", hung, 0, false, ChildEnd::kStalled, 128 + SIGKILL,
       "ended: nothing passed on the caller's line for 300 ms", std::chrono::milliseconds(300)},
      // A bound long enough is no bound: the child ends by itself.
      {"quiet but done", fails, 0, false, ChildEnd::kExited, 3, "", std::chrono::seconds(60)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ::unlink(log.c_str());
    ::unlink(Log().c_str());
    LineThatDrops line(c.lineLooks > 0 ? c.lineLooks : 1 << 30);
    const auto start = Clock::now();
    std::optional<Clock::time_point> deadline;
    if (c.deadline) deadline = start + std::chrono::milliseconds(300);
    const ChildOutcome outcome = RunChildProgram(c.program, "", &line, deadline, -1, c.quiet);
    EXPECT_EQ(outcome.end, c.end);
    EXPECT_EQ(outcome.status, c.status);
    if (c.logged.empty()) {
      EXPECT_EQ(ReadFile(log), "");
    } else {
      EXPECT_NE(ReadFile(log).find(c.logged), std::string::npos) << ReadFile(log);
    }
    if (c.end != ChildEnd::kExited) {
      // SIGHUP and SIGTERM ignored: SIGKILL after two grace periods.
      EXPECT_LT(Clock::now() - start, 3 * kChildEndGrace + std::chrono::seconds(1));
      const pid_t grandchild = static_cast<pid_t>(std::stol(ReadFile(Log())));
      EXPECT_TRUE(::kill(grandchild, 0) != 0 || ReadFile("/proc/" + std::to_string(grandchild) + "/stat")
                                                        .find(") Z") != std::string::npos);
    }
  }
  ::unsetenv("DIALDEX_LOG");
  dialdex::test_support::ReloadPcSettings();
}

}  // namespace
}  // namespace dialdex::platform
