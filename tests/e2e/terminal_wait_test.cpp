// The door waiting for the caller: it sleeps in the kernel rather than
// polling, and a caller hanging up ends it at once with exit code 1. Also
// what it sends a BBS terminal on raw CP437: nothing a terminal would act on
// but the few sequences it knows, and nothing that makes it scroll.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cctype>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "door/bbs_record.h"
#include "e2e/harness/pty_session.h"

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
  std::string dir = MakeTempDir();
  PtySession s(LaunchOptions{DIALDEX_BIN_DIR "/dialdex", {}, dir, {}});
  ASSERT_TRUE(s.WaitForText("Press Any Key...")) << s.Dump();
  EXPECT_LT(CpuWhileWaiting(s), 0.01);
  HangUpEndsWithCodeOne(s);
}

TEST(TerminalWait, CommandLoopWaitsWithoutSpinningAndHangUpEndsIt) {
  std::string dir = MakeTempDir();
  // No host directory: no host files, so the list comes up without a session.
  WriteFile(dir + "/DIALDEX.CFG", "\r\n\r\n\r\n\r\n\r\n\r\n\r\n(555)\r\nTESTVILLE, ON.\r\n100\r\n");
  PtySession s(LaunchOptions{DIALDEX_BIN_DIR "/dialdex", {}, dir, {}});
  ASSERT_TRUE(s.WaitForText("Press Any Key...")) << s.Dump();
  s.Send(" ");
  ASSERT_TRUE(s.WaitForRow(23, "Next")) << s.Dump();
  EXPECT_LT(CpuWhileWaiting(s), 0.01);
  HangUpEndsWithCodeOne(s);
}

// Follows the cursor of a BBS terminal through the wire: it wraps as soon as
// column 80 is written and scrolls when that happens on row 25. Returns what
// went wrong, empty when nothing did.
std::string BbsWireFaults(std::string_view wire) {
  std::string faults;
  int column = 1, row = 1;
  for (std::size_t i = 0; i < wire.size(); ++i) {
    auto b = static_cast<unsigned char>(wire[i]);
    if (b == 0x1B) {
      std::size_t start = i;
      if (i + 1 >= wire.size() || wire[i + 1] != '[') return "ESC without [ at byte " + std::to_string(i);
      i += 2;
      std::string params;
      while (i < wire.size() && (std::isdigit(static_cast<unsigned char>(wire[i])) || wire[i] == ';')) params += wire[i++];
      if (i >= wire.size()) break;
      char final = wire[i];
      if (final == 'H') {
        int r = 1, c = 1;
        std::sscanf(params.c_str(), "%d;%d", &r, &c);
        row = r, column = c;
      } else if (std::string_view("ABCD").find(final) != std::string_view::npos) {
        int n = params.empty() ? 1 : std::stoi(params);
        int& axis = final == 'A' || final == 'B' ? row : column;
        axis += final == 'A' || final == 'D' ? -n : n;
        if (row < 1 || row > 25 || column < 1 || column > 80) faults += "relative move off screen; ";
      } else if (final == 'm') {
        std::string p;
        for (char ch : params + ";") {
          if (ch != ';') {
            p += ch;
            continue;
          }
          int v = p.empty() ? 0 : std::stoi(p);
          if (!(v == 0 || v == 1 || v == 5 || (v >= 30 && v <= 37) || (v >= 40 && v <= 47)))
            faults += "SGR " + p + "; ";
          p.clear();
        }
      } else if (final == 'J') {
        if (params != "2" || wire.substr(i + 1, 3) != "\x1b[H") faults += "a clear not followed by CSI H; ";
      } else if (!((final == 'K' || final == '@') && params.empty())) {
        faults += "sequence " + std::string(wire.substr(start, i - start + 1)).substr(1) + "; ";
      }
      continue;
    }
    if (b == '\r') {
      column = 1;
      continue;
    }
    if (b == '\n') {
      if (++row > 25) {
        faults += "scrolled by LF; ";
        row = 25;
      }
      continue;
    }
    if (b < 0x20 || b == 0x7F) {
      faults += "control byte " + std::to_string(b) + " at " + std::to_string(column) + "," + std::to_string(row) + "; ";
      continue;
    }
    if (++column > 80) {
      column = 1;
      if (++row > 25) {
        faults += "scrolled; ";
        row = 25;
      }
    }
  }
  return faults;
}

TEST(TerminalWire, RawCp437ScreensKeepToWhatABbsTerminalKnows) {
  std::string dir = MakeTempDir();
  WriteFile(dir + "/DIALDEX.CFG", "\r\n\r\n\r\n\r\n\r\n\r\n\r\n(555)\r\nTESTVILLE, ON.\r\n100\r\n");
  // An entry whose every field holds bytes a terminal would act on.
  const std::string hostile("\x07\x08\x0A\x0D\x1B[2J\x1B[31m\x7F\x00\x0C\x1A\xFF", 17);
  door::BbsRecord r;
  auto fill = [&](auto& field) { field.Assign("A" + hostile + hostile + hostile + hostile); };  // cut to capacity
  fill(r.name), fill(r.phone), fill(r.sysop), fill(r.storage), fill(r.hours), fill(r.network), fill(r.netNumber);
  fill(r.comment1), fill(r.software), fill(r.baud), fill(r.enteredBy), fill(r.location);
  r.comment2.Assign(hostile);
  WriteFile(dir + "/DIALDEX.DAT", std::string(reinterpret_cast<const char*>(&r), door::kBbsRecordSize));
  PtySession s(LaunchOptions{DIALDEX_BIN_DIR "/dialdex", {}, dir, {{"DIALDEX_CHARSET", "cp437"}}});
  ASSERT_TRUE(s.WaitForText("Press Any Key...")) << s.Dump();
  s.Send(" ");
  ASSERT_TRUE(s.WaitForRow(23, "Next")) << s.Dump();
  s.Send("z");  // zoom asks for an entry number; the default entry is 1
  s.Send("1\r");
  ASSERT_TRUE(s.WaitForText("Record Entered By: ")) << s.Dump();
  s.HangUp();
  EXPECT_EQ(s.WaitExit(1000), 1);
  EXPECT_EQ(BbsWireFaults(s.Output()), "");
  EXPECT_NE(s.Output().find('\xC4'), std::string::npos) << "frames go out as CP437 bytes";
  EXPECT_EQ(s.Output().find("\xE2\x94"), std::string::npos) << "no UTF-8 on a CP437 line";
}

}  // namespace
}  // namespace dialdex::e2e
