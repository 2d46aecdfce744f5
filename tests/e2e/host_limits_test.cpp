// The limits the host side keeps under the launcher, with minutes made short
// for the test (DIALDEX_TEST_MINUTE_MS): an idle caller warned and then
// ended, and a time limit that runs out while the door waits for a key.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "e2e/harness/pty_session.h"
#include "support/host_fixtures.h"
#include "support/temp_dir.h"

namespace dialdex::e2e {
namespace {

namespace fs = std::filesystem;

const std::string kSession = DIALDEX_BIN_DIR "/dialdex-session";
constexpr const char* kWarning = "You have been idle too long.  Press a key to stay..";

class HostLimitsE2e : public ::testing::Test {
 protected:
  void SetUp() override {
    WriteFile(dir_ + "/DIALDEX.CFG", test_support::DoorConfigText());
  }

  // A telnet caller with this many minutes left; a minute lasts minuteMs.
  std::unique_ptr<PtySession> Call(int minutesLeft, int idleMinutes, int minuteMs) {
    WriteFile(dir_ + "/DOOR32.SYS", "2\r\n0\r\n38400\r\nTEST HOST 1.0\r\n7\r\nAnn Real\r\nANN CALLER\r\n20\r\n" +
                                        std::to_string(minutesLeft) + "\r\n1\r\n3\r\n");
    WriteFile(dir_ + "/dialdex-session.cfg",
              "idle_minutes = " + std::to_string(idleMinutes) + "\n" + TestClockDoorSetting(dir_, minuteMs));
    return std::make_unique<PtySession>(LaunchOptions{kSession, {dir_ + "/DOOR32.SYS", "3", dir_}, dir_, {}});
  }
  std::string Log() const { return ReadFile(dir_ + "/DIALDEX.LOG"); }

  test_support::TempDir temp_{"e2e"};
  std::string dir_ = temp_.Path();
};

TEST_F(HostLimitsE2e, IdleCallerIsWarnedOnRow24AndThenEndedAsOnAHangUp) {
  // Two minutes of three seconds: the warning after three, the end after six.
  auto s = Call(45, 2, 3000);
  ASSERT_TRUE(s->WaitForRow(23, "Press Any Key...")) << s->Dump();
  s->Send(" ");
  ASSERT_TRUE(s->WaitForRow(23, "Command:")) << s->Dump();
  const std::string row24 = s->RowText(24);
  ASSERT_EQ(row24.find("idle"), std::string::npos);

  ASSERT_TRUE(s->WaitForRow(24, kWarning, 15000)) << s->Dump();
  // The answer is not a command: "q" would have asked whether to quit.
  s->Send("q");
  ASSERT_TRUE(s->WaitUntil([&] { return s->RowText(24) == row24; }, 5000)) << s->Dump();
  EXPECT_NE(s->RowText(23).find("Command:"), std::string::npos) << s->Dump();

  // Warned again, not answered: the end.
  ASSERT_TRUE(s->WaitForRow(24, kWarning, 15000)) << s->Dump();
  EXPECT_EQ(s->WaitExit(15000), 1);
  EXPECT_EQ(s->Output().find("quit?"), std::string::npos);
  const std::string log = Log();
  EXPECT_NE(log.find("node 3 dialdex: caller idle for 2 minutes: session ended as on a hang-up"), std::string::npos)
      << log;
  EXPECT_NE(log.find("node 3 dialdex: session end: exit code 1,"), std::string::npos) << log;
}

TEST_F(HostLimitsE2e, TimeLimitRunsOutWhileTheDoorWaitsForAKey) {
  // Two minutes of a second each, no idle limit: the door ends at a key wait
  // with no command typed.
  auto s = Call(2, 0, 1000);
  ASSERT_TRUE(s->WaitForRow(23, "Press Any Key...")) << s->Dump();
  s->Send(" ");
  ASSERT_TRUE(s->WaitForText("Time Limit Exceeded!", 15000)) << s->Dump();
  EXPECT_EQ(s->WaitExit(15000), 1);
  const std::string log = Log();
  EXPECT_NE(log.find("node 3 dialdex: time limit of 2 minutes used up at a key wait: \"Time Limit Exceeded!\""),
            std::string::npos)
      << log;
  EXPECT_NE(log.find("node 3 dialdex: session end: exit code 1,"), std::string::npos) << log;
}

}  // namespace
}  // namespace dialdex::e2e
