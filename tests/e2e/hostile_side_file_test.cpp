// The files beside the list as someone else may leave them: one grown to
// gigabytes costs a bounded read and one line naming it (the door goes on
// without it, the tools stop and leave it as it is), and lines holding
// terminal sequences reach the sysop's screen as visible text.
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "e2e/harness/multinode_support.h"
#include "e2e/harness/program_run.h"
#include "e2e/harness/pty_session.h"
#include "support/temp_dir.h"

namespace dialdex::e2e {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// The ull suffix makes the shift 64-bit: 8 << 30 is 8,589,934,592, which a 32-bit int cannot hold.
constexpr std::uintmax_t kEightGb = 8ull << 30;
#if defined(__SANITIZE_ADDRESS__)
// The sanitizer's shadow memory comes on top of what the programs use;
// either bound is far below what reading the file whole would take.
constexpr long kResidentLimitKb = 48 * 1024;
#else
// In kB, so 16 MiB, against the 8,388,608 kB that the whole file would take in memory.
constexpr long kResidentLimitKb = 16 * 1024;
#endif

// The defaults describe a tool that never started: code stays -1, which matches no exit code the
// tests expect.
struct ToolRun {
  int code = -1;
  std::string out, err;
  long maxResidentKb = 0;
  Clock::duration took{};
};

// Runs dialdex-list to its end with its output in two scratch files. No pipe can fill up and block
// the tool while this process waits for it.
ToolRun RunListTool(const std::vector<std::string>& args, const std::string& cwd) {
  const test_support::TempDir scratch("e2e");
  std::vector<std::string> argv = {DIALDEX_BIN_DIR "/dialdex-list"};
  argv.insert(argv.end(), args.begin(), args.end());
  ToolRun run;
  const Clock::time_point start = Clock::now();
  const pid_t pid = SpawnWithOutputTo(argv, cwd, scratch / "out", scratch / "err");
  if (pid > 0) {
    int status = 0;
    // wait4 rather than waitpid, because it also fills in the resource usage of this one child, so
    // earlier runs do not blur the peak.
    rusage usage{};
    ::wait4(pid, &status, 0, &usage);
    run.took = Clock::now() - start;
    // A tool killed by a signal gets a code the way a shell reports it: signal 11 gives 139.
    run.code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    // Linux counts ru_maxrss in kilobytes, the unit of kResidentLimitKb.
    run.maxResidentKb = usage.ru_maxrss;
  }
  run.out = ReadFile(scratch / "out");
  run.err = ReadFile(scratch / "err");
  return run;
}

// A sparse file of 8 GB whose first line is a sound one.
void MakeHuge(const std::string& path, const std::string& firstLine) {
  WriteFile(path, firstLine);
  // Growing the file adds a hole that reads as zero bytes, so the 8 GB need next to no disk where
  // the file system supports sparse files.
  fs::resize_file(path, kEightGb);
}

// Call this before the process is reaped, since its /proc entry goes with it. The result is then
// -1, which the caller's check for a peak above 0 catches.
long ResidentPeakKb(pid_t pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  for (std::string line; std::getline(status, line);)
    if (line.rfind("VmHWM:", 0) == 0) return std::stol(line.substr(6));
  return -1;
}

long Ms(Clock::duration d) { return static_cast<long>(std::chrono::duration_cast<std::chrono::milliseconds>(d).count()); }

class HugeSideFile : public ::testing::Test {
 protected:
  test_support::TempDir dir_ = MakeBoardDir({MakeBoard("ALPHA", "555-0001"), MakeBoard("BETA", "555-0002")});
};

TEST_F(HugeSideFile, TheDoorShowsZoomWithoutTheAddressAndLogsWhy) {
  MakeHuge(dir_ / "DIALDEX.ADR", "ALPHA\ttelnet://alpha.example.org\r\n");
  const std::string log = dir_ / "DIALDEX.LOG";
  auto s = LaunchDoor(dir_.Path(), {{"DIALDEX_LOG", log}});
  ASSERT_TRUE(s->WaitForRow(23, "Press Any Key...")) << s->Dump();
  s->Send(" ");
  ASSERT_TRUE(s->WaitForRow(23, "Command:")) << s->Dump();
  s->Send("z");
  ASSERT_TRUE(s->WaitForRow(23, "Zoom-in on which entry?")) << s->Dump();
  // The clock starts once the prompt is up, so the second allowed covers the door's look at the
  // address file and the drawing of the zoom screen.
  const Clock::time_point asked = Clock::now();
  s->Send("1\r");
  ASSERT_TRUE(s->WaitForRow(23, "Press ENTER to continue")) << s->Dump();
  EXPECT_LT(Ms(Clock::now() - asked), 1000);
  EXPECT_EQ(s->Dump().find("Internet Address"), std::string::npos) << s->Dump();
  // The door waits at a prompt here, still alive, and the kernel's high-water mark keeps any peak
  // reached while it built the screen.
  const long peak = ResidentPeakKb(s->Pid());
  EXPECT_GT(peak, 0);
  EXPECT_LT(peak, kResidentLimitKb) << "the door's resident peak, kB";

  s->Send("\r");
  ASSERT_TRUE(s->WaitForRow(23, "Command:")) << s->Dump();
  s->Send("Q");
  ASSERT_TRUE(s->WaitForRow(23, "Are you sure you want to quit?")) << s->Dump();
  s->Send("Y");
  EXPECT_EQ(s->WaitExit(), 0);
  const std::vector<std::string> lines = LinesWith(ReadFile(log), "DIALDEX.ADR: larger than 1 MiB");
  ASSERT_FALSE(lines.empty()) << ReadFile(log);
  EXPECT_NE(lines.front().find("more than 120 boards need; not read"), std::string::npos) << lines.front();
}

TEST_F(HugeSideFile, EachToolSaysWhichFileAndStopsWithoutTouchingIt) {
  // The same oversized file gives different exit codes: check expects 1, the commands that need
  // the file's data expect 65.
  const struct {
    const char* file;
    std::vector<std::string> args;
    int code;
  } cases[] = {
      {"DIALDEX.ADR", {"check"}, 1},
      {"DIALDEX.RCH", {"check"}, 1},
      {"DIALDEX.ADR", {"export", "--format", "csv"}, 65},
      {"DIALDEX.ADR", {"probe", "--timeout", "1"}, 65},
      {"DIALDEX.RCH", {"probe", "--timeout", "1"}, 65},
      {"DIALDEX.ADR", {"prune", "--down-days", "1", "--apply"}, 65},
      {"DIALDEX.RCH", {"import", "-"}, 65},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.file) + " " + c.args.front());
    const std::string path = dir_ / c.file;
    // Wrapping the name in std::string compares the text; two char pointers would be compared by
    // address.
    MakeHuge(path, c.file == std::string("DIALDEX.ADR") ? "ALPHA\ttelnet://alpha.example.org\r\n"
                                                        : "ALPHA\t-\t-\t-\t0\t\r\n");
    std::vector<std::string> args = c.args;
    args.push_back(dir_.Prefix());
    const ToolRun run = RunListTool(args, dir_.Path());
    EXPECT_EQ(run.code, c.code) << run.out << run.err;
    // The commands differ in the stream they complain on, so both are searched.
    const std::string said = run.out + run.err;
    EXPECT_NE(said.find(dir_.Prefix() + c.file + ": larger than 1 MiB, more than 120 boards need; not read"),
              std::string::npos)
        << said;
    EXPECT_LT(Ms(run.took), 1000);
    EXPECT_LT(run.maxResidentKb, kResidentLimitKb);
    EXPECT_EQ(fs::file_size(path), kEightGb);
    // The next case must meet only its own huge file, or the tool could stop at the one left from
    // this case.
    fs::remove(path);
  }
}

// True when every byte is printable ASCII, a tab, a line's LF, or part of a
// well-formed UTF-8 character past the C1 controls.
bool OnlyVisible(const std::string& text) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto b = static_cast<unsigned char>(text[i]);
    // CR is not in the list, so output with CRLF line ends fails as surely as a raw ESC or BEL.
    if (b == '\t' || b == '\n' || (b >= 0x20 && b < 0x7F)) continue;
    return false;  // the hostile file below is ASCII: no byte past 7Eh belongs in the output either
  }
  return true;
}

TEST(HostileSideFile, CheckExportAndProbeShowItsControlBytesAsText) {
  const test_support::TempDir dir = MakeBoardDir({MakeBoard("ALPHA", "555-0001")});
  // A window title sequence ended by BEL, then a switch to red text: a terminal would act on both
  // if they arrived raw.
  const std::string title = "\x1b]0;owned\x07\x1b[31m";
  // The literal is split after \x9b because a hex escape takes every hex digit that follows and
  // would swallow the 2 of 2J.
  WriteFile(dir / "DIALDEX.ADR", "ALPHA" + title + "\ttelnet://x" + title + "\r\n"
                                 "ALPHA\ttelnet://alpha.example.org\t" + title + "\x9b" "2J\r\n");
  WriteFile(dir / "DIALDEX.RCH", "ALPHA\t" + title + "\t-\t-\t0\t\r\n");
  for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
           {"check"}, {"export", "--format", "json"}, {"probe", "--timeout", "1"}}) {
    SCOPED_TRACE(args.front());
    std::vector<std::string> withDir = args;
    withDir.push_back(dir.Prefix());
    const ToolRun run = RunListTool(withDir, dir.Path());
    // check prints its findings as its result on stdout; export and probe are expected to complain
    // on stderr.
    const std::string said = args.front() == "check" ? run.out : run.err;
    EXPECT_NE(said.find("DIALDEX.ADR line 1: "), std::string::npos) << said;
    // Caret notation adds 40h to a control byte: ESC, 1Bh, becomes 5Bh and shows as ^[, while BEL,
    // 07h, becomes 47h and shows as ^G.
    EXPECT_NE(said.find("^[]0;owned^G^[[31m"), std::string::npos) << said;
    EXPECT_TRUE(OnlyVisible(run.err)) << run.err;
    EXPECT_TRUE(OnlyVisible(run.out)) << run.out;
  }
  const ToolRun check = RunListTool({"check", dir.Prefix()}, dir.Path());
  // The byte 9Bh has no caret form here: it must appear as the four characters \x9B, followed by
  // the file's own 2J.
  EXPECT_NE(check.out.find("\\x9B2J"), std::string::npos) << check.out;
  EXPECT_NE(check.out.find("DIALDEX.RCH line 1: "), std::string::npos) << check.out;
}

}  // namespace
}  // namespace dialdex::e2e
