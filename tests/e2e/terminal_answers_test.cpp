// What the caller's terminal says of itself, in the middle of a field being
// typed: control strings (OSC, DCS, APC, PM, SOS), a late device answer and
// cursor reports, in pieces as a read may split them, leave the field
// exactly as typed.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "e2e/harness/pty_session.h"
#include "support/host_fixtures.h"
#include "support/temp_dir.h"

namespace dialdex::e2e {
namespace {

TEST(TerminalAnswers, AreDroppedWholeFromTheFieldBeingTyped) {
  const test_support::TempDir temp{"e2e"};
  const std::string& dir = temp.Path();
  WriteFile(dir + "/dialdex.cfg", test_support::DoorConfigText(dir + "/"));
  PtySession s(LaunchOptions{DIALDEX_BIN_DIR "/dialdex", {dir + "/"}, dir, {}});
  ASSERT_TRUE(s.WaitForText("Press Any Key...")) << s.Dump();
  s.Send(" ");
  ASSERT_TRUE(s.WaitForRow(23, "Command:")) << s.Dump();
  s.Send("A");
  ASSERT_TRUE(s.WaitForRow(20, "Enter Bulletin Board Name")) << s.Dump();

  // Each answer in two writes, split somewhere in its middle, then a letter.
  const std::vector<std::string> answers = {
      "\x1b]11;rgb:0000/0000/0000\x07",
      "\x1b]10;rgb:ffff/ffff/ffff\x1b\\",
      "\x1bP1$r0;1m\x1b\\",
      "\x1b_Gi=1;OK\x1b\\",
      "\x1b^private\x1b\\",
      "\x1bXstring\x07",
      "\x1b[=67;84;101;114;109;1;316c",
      "\x1b[24;80R\x1b[?1;2R",
  };
  std::string typed = "W";
  s.Send("w");
  for (std::size_t i = 0; i < answers.size(); ++i) {
    const std::string& a = answers[i];
    const std::size_t split = 1 + i * 3 % (a.size() - 1);
    s.Send(a.substr(0, split));
    const char letter = static_cast<char>('a' + i);
    s.Send(a.substr(split) + letter);
    typed += static_cast<char>(letter - 'a' + 'A');
    ASSERT_TRUE(s.WaitForRow(8, typed)) << "after " << testing::PrintToString(a) << "\n" << s.Dump();
  }
  const std::string row = s.RowText(8);
  const std::size_t at = row.find(typed);
  ASSERT_NE(at, std::string::npos);
  EXPECT_EQ(row.substr(at + typed.size(), 3), "   ") << "nothing after the typed text: " << row;
  s.HangUp();
  EXPECT_EQ(s.WaitExit(), 1);
}

}  // namespace
}  // namespace dialdex::e2e
