// The harness itself: what a program draws is what RowText and Cell report.
#include <gtest/gtest.h>

#include "e2e/harness/pty_session.h"
#include "support/temp_dir.h"

namespace dialdex::e2e {
namespace {

// Runs the script through sh -c, with no directory and no extra environment given.
LaunchOptions Shell(const std::string& script) {
  return LaunchOptions{"/bin/sh", {"-c", script}, "", {}};
}

TEST(PtyHarness, TextColoursAndCursor) {
  // 34 is ANSI blue, which the PC palette calls 1; bold makes it 9.
  PtySession s(Shell(R"(printf '\033[2J\033[H\033[1;34mhi\033[0m\033[3;5H\033[31;44mX\033[0;5;37m!')"));
  // "X!" is drawn last, so once it shows, the checks below need no waits of their own.
  ASSERT_TRUE(s.WaitForRow(3, "X!")) << s.Dump();
  EXPECT_EQ(s.RowText(1).substr(0, 2), "hi");
  EXPECT_EQ(s.RowText(1).size(), 80u);
  EXPECT_EQ(s.Cell(1, 1).fg, 9);
  EXPECT_EQ(s.Cell(1, 1).bg, 0);
  // Cell takes the column first: the escape's 3;5 (row 3, column 5) is Cell(5, 3).
  ScreenCell x = s.Cell(5, 3);
  EXPECT_EQ(x.text, "X");
  EXPECT_EQ(x.fg, 4);  // ANSI red
  EXPECT_EQ(x.bg, 1);  // ANSI blue
  EXPECT_FALSE(x.blink);
  EXPECT_TRUE(s.Cell(6, 3).blink);
  EXPECT_EQ(s.Cell(6, 3).fg, 7);
  EXPECT_EQ(s.Cell(10, 10).text, " ");
  EXPECT_EQ(s.WaitExit(), 0);
  EXPECT_EQ(s.CursorRow(), 3);
  // X at column 5 and ! at 6 leave the cursor at 7.
  EXPECT_EQ(s.CursorColumn(), 7);
}

TEST(PtyHarness, EnvironmentCwdAndExitCode) {
  const test_support::TempDir temp{"e2e"};
  const std::string& dir = temp.Path();
  PtySession s(LaunchOptions{"/bin/sh",
                             {"-c", "printf '%s|%s|%s|' \"$DIALDEX_CHARSET\" \"$PWD\" \"$EXTRA\"; exit 3"},
                             dir,
                             {{"EXTRA", "yes"}}});
  EXPECT_EQ(s.WaitExit(), 3);
  // The options set only EXTRA; the utf8 has to come from the session.
  EXPECT_NE(s.Output().find("utf8|" + dir + "|yes|"), std::string::npos) << s.Output();
}

TEST(PtyHarness, KeysReachTheProgramAndHangUpEndsIt) {
  // "ready" follows stty, so the key meets raw mode: dd gets it without Enter, and no echo shows
  // it outside the brackets.
  PtySession s(Shell("stty raw -echo; printf 'ready'; k=$(dd bs=1 count=1 2>/dev/null); printf '[%s]' \"$k\"; sleep 30"));
  ASSERT_TRUE(s.WaitForText("ready")) << s.Dump();
  s.Send("q");
  ASSERT_TRUE(s.WaitForText("[q]")) << s.Dump();
  EXPECT_FALSE(s.WaitForText("never there", 50));
  s.HangUp();
  // Death by signal is reported the shell's way: 128 + 1 = 129.
  EXPECT_EQ(s.WaitExit(), 128 + SIGHUP);
}

TEST(PtyHarness, Cp437Glyphs) {
  EXPECT_EQ(Cp437ToUtf8("A\xC4\xB3\xDA"), "A\u2500\u2502\u250C");
  EXPECT_EQ(Cp437ToUtf8(std::string("\x01\x7F\xFE", 3)), "\u263A\u2302\u25A0");
  const test_support::TempDir temp{"e2e"};
  const std::string& dir = temp.Path();
  // The explicit length keeps the NUL; a plain literal would end after "a".
  WriteFile(dir + "/f", std::string("a\0b\r\n", 5));
  EXPECT_EQ(ReadFile(dir + "/f"), std::string("a\0b\r\n", 5));
}

}  // namespace
}  // namespace dialdex::e2e
