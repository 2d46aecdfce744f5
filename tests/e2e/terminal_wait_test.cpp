// The door waiting for the caller: it sleeps in the kernel rather than
// polling, and a caller hanging up ends it at once with exit code 1. Also
// what it sends a BBS terminal on raw CP437: nothing a terminal would act on
// but the few sequences it knows, and nothing that makes it scroll.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "e2e/harness/pty_session.h"
#include "list/bbs_record.h"
#include "list/record_fields.h"
#include "support/bbs_terminal_model.h"
#include "support/host_fixtures.h"
#include "support/temp_dir.h"

namespace dialdex::e2e {
namespace {

// utime + stime of a process, in clock ticks (fields 14 and 15 of its stat).
long CpuTicks(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string stat((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::istringstream rest(stat.substr(stat.rfind(')') + 2));  // the name may hold blanks
  std::string field;
  long utime = 0, stime = 0;
  for (int i = 3; i <= 15 && rest >> field; ++i) {
    if (i == 14) utime = std::stol(field);
    if (i == 15) stime = std::stol(field);
  }
  return utime + stime;
}

// Share of one CPU the program used while it waited for about three seconds.
double CpuWhileWaiting(PtySession& s) {
  using Clock = std::chrono::steady_clock;
  long before = CpuTicks(s.Pid());
  auto start = Clock::now();
  // Nothing will appear: this is three seconds of reading whatever it sends.
  s.WaitUntil([] { return false; }, 3000);
  double seconds = std::chrono::duration<double>(Clock::now() - start).count();
  double used = static_cast<double>(CpuTicks(s.Pid()) - before) / static_cast<double>(sysconf(_SC_CLK_TCK));
  std::printf("[ figures  ] %.3f s of CPU in %.2f s of waiting: %.2f %% of a CPU\n", used, seconds,
              100.0 * used / seconds);
  return used / seconds;
}

void HangUpEndsWithCodeOne(PtySession& s) {
  auto start = std::chrono::steady_clock::now();
  s.HangUp();
  int code = s.WaitExit(1000);
  auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
  std::printf("[ figures  ] exit code %d, %lld ms after the hang-up\n", code, static_cast<long long>(ms));
  EXPECT_EQ(code, 1) << "the door ends within a second of the hang-up, with exit code 1";
}

TEST(TerminalWait, WelcomeScreenWaitsWithoutSpinningAndHangUpEndsIt) {
  const test_support::TempDir temp{"e2e"};
  const std::string& dir = temp.Path();
  PtySession s(LaunchOptions{DIALDEX_BIN_DIR "/dialdex", {}, dir, {}});
  ASSERT_TRUE(s.WaitForText("Press Any Key...")) << s.Dump();
  EXPECT_LT(CpuWhileWaiting(s), 0.01);
  HangUpEndsWithCodeOne(s);
}

TEST(TerminalWait, CommandLoopWaitsWithoutSpinningAndHangUpEndsIt) {
  const test_support::TempDir temp{"e2e"};
  const std::string& dir = temp.Path();
  // No host directory: no host files, so the list comes up without a session.
  WriteFile(dir + "/DIALDEX.CFG", test_support::DoorConfigText());
  PtySession s(LaunchOptions{DIALDEX_BIN_DIR "/dialdex", {}, dir, {}});
  ASSERT_TRUE(s.WaitForText("Press Any Key...")) << s.Dump();
  s.Send(" ");
  ASSERT_TRUE(s.WaitForRow(23, "Next")) << s.Dump();
  EXPECT_LT(CpuWhileWaiting(s), 0.01);
  HangUpEndsWithCodeOne(s);
}

TEST(TerminalWire, RawCp437ScreensKeepToWhatABbsTerminalKnows) {
  const test_support::TempDir temp{"e2e"};
  const std::string& dir = temp.Path();
  WriteFile(dir + "/DIALDEX.CFG", test_support::DoorConfigText());
  // An entry whose every field holds bytes a terminal would act on.
  const std::string hostile("\x07\x08\x0A\x0D\x1B[2J\x1B[31m\x7F\x00\x0C\x1A\xFF", 17);
  list::BbsRecord r;
  for (const list::RecordField& field : list::RecordFields())  // cut to capacity
    field.set(r, field.id == list::Field::kComment2 ? hostile : "A" + hostile + hostile + hostile + hostile);
  WriteFile(dir + "/DIALDEX.DAT", std::string(reinterpret_cast<const char*>(&r), list::kBbsRecordSize));
  PtySession s(LaunchOptions{DIALDEX_BIN_DIR "/dialdex", {}, dir, {{"DIALDEX_CHARSET", "cp437"}}});
  ASSERT_TRUE(s.WaitForText("Press Any Key...")) << s.Dump();
  s.Send(" ");
  ASSERT_TRUE(s.WaitForRow(23, "Next")) << s.Dump();
  s.Send("z");  // zoom asks for an entry number; the default entry is 1
  s.Send("1\r");
  ASSERT_TRUE(s.WaitForText("Record Entered By: ")) << s.Dump();
  s.HangUp();
  EXPECT_EQ(s.WaitExit(1000), 1);
  test_support::BbsTerminalModel bbs;
  bbs.Feed(s.Output());
  EXPECT_EQ(bbs.FaultText(), "");
  EXPECT_NE(s.Output().find('\xC4'), std::string::npos) << "frames go out as CP437 bytes";
  EXPECT_EQ(s.Output().find("\xE2\x94"), std::string::npos) << "no UTF-8 on a CP437 line";
}

}  // namespace
}  // namespace dialdex::e2e
