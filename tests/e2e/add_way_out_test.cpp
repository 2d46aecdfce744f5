// A caller who confirmed entries in an Add and then left by any way but "No"
// (the line dropped, SIGHUP, SIGTERM, the time limit, the idle limit) still
// finds them in the list: exactly those confirmed, whole, none of the one
// left on the form. Minutes are made short for the limits.
#include <gtest/gtest.h>
#include <signal.h>

#include <cstring>
#include <memory>
#include <ostream>
#include <string>
#include <tuple>
#include <vector>

#include "list/bbs_record.h"
#include "e2e/harness/pty_session.h"
#include "support/host_fixtures.h"
#include "support/temp_dir.h"

namespace dialdex::e2e {
namespace {

using list::BbsRecord;
using list::kBbsRecordSize;

// Runs the door on a pseudo-terminal, confirms one to three entries in Add, leaves a further one
// half typed, and then ends the session in one of five ways. SetUp writes the board's files first
// and starts the door last, and each step of the test waits for its prompt before the next keys go
// out. Once the door has exited, DIALDEX.DAT is read back and compared record by record with what
// was confirmed.
const std::string kSession = DIALDEX_BIN_DIR "/dialdex-session";

enum class WayOut { kHangUp, kSighup, kSigterm, kTimeLimit, kIdleLimit };

// One row per way out. minutesLeft goes into the drop file and idleMinutes into the door's
// settings, so a row brings on its own limit and keeps the other out of play.
struct WayOutRow {
  WayOut way;
  const char* name;
  int minutesLeft;
  int idleMinutes;
};

// Named in test listings by the way out.
void PrintTo(const WayOutRow& row, std::ostream* os) { *os << row.name; }

// A minute lasts kMinuteMs: the limits come a few seconds after the last key.
constexpr int kMinuteMs = 1500;
// At 1500 ms a minute, 4 minutes left is 6 seconds, which must also cover typing up to three
// entries. One idle minute is 1.5 seconds, and 1440 minutes is 36 real minutes, far longer than
// the test waits.
const WayOutRow kWaysOut[] = {
    {WayOut::kHangUp, "HangUp", 1440, 0},       {WayOut::kSighup, "Sighup", 1440, 0},
    {WayOut::kSigterm, "Sigterm", 1440, 0},     {WayOut::kTimeLimit, "TimeLimit", 4, 0},
    {WayOut::kIdleLimit, "IdleLimit", 1440, 1},
};

// Twelve Enters, one for each field of the form: name, phone, then ten fields left as the form
// offers them. The location therefore keeps the text already there, which the test later expects
// as "TESTVILLE, ON.".
std::string EntryKeys(const std::string& name, const std::string& phoneTail) {
  return name + "\r" + phoneTail + "\r" + "\r\r\r\r\r" + "\r" + "\r\r\r\r";
}

// The file is nothing but records laid end to end in their memory layout, so its size divided by
// the record size gives the count.
std::vector<list::BbsRecord> Records(const std::string& bytes) {
  std::vector<list::BbsRecord> records(bytes.size() / list::kBbsRecordSize);
  for (std::size_t k = 0; k < records.size(); ++k)
    std::memcpy(&records[k], bytes.data() + k * list::kBbsRecordSize, list::kBbsRecordSize);
  return records;
}

class AddWayOut : public ::testing::TestWithParam<std::tuple<WayOutRow, int>> {
 protected:
  void SetUp() override {
    const auto& [row, confirmed] = GetParam();
    WriteFile(dir_ + "/DIALDEX.CFG", test_support::DoorConfigText());
    WriteFile(dir_ + "/DOOR32.SYS", "2\r\n0\r\n38400\r\nTEST HOST 1.0\r\n7\r\nAnn Real\r\nANN CALLER\r\n20\r\n" +
                                        std::to_string(row.minutesLeft) + "\r\n1\r\n3\r\n");
    WriteFile(dir_ + "/dialdex-session.cfg",
              "idle_minutes = " + std::to_string(row.idleMinutes) + "\n" + TestClockDoorSetting(dir_, kMinuteMs));
    list::BbsRecord old;
    old.name.Assign("OLD BOARD");
    old.phone.Assign("(555)010-0001");
    WriteFile(dir_ + "/DIALDEX.DAT", std::string(reinterpret_cast<const char*>(&old), list::kBbsRecordSize));
    // Started last, because the drop file, the settings and the list must exist before the door
    // runs.
    session_ = std::make_unique<PtySession>(LaunchOptions{
        kSession, {dir_ + "/DOOR32.SYS", "3", dir_}, dir_, {}});
  }
  PtySession& S() { return *session_; }

  // Declaration order matters: dir_ is built from temp_, and session_, destroyed first, is gone
  // before the directory object is.
  test_support::TempDir temp_{"e2e"};
  std::string dir_ = temp_.Path();
  std::unique_ptr<PtySession> session_;
};

TEST_P(AddWayOut, TheFileHoldsTheConfirmedEntriesWholeAndNothingElse) {
  const auto& [row, confirmed] = GetParam();
  ASSERT_TRUE(S().WaitForRow(23, "Press Any Key...")) << S().Dump();
  S().Send(" ");
  ASSERT_TRUE(S().WaitForRow(23, "Command:")) << S().Dump();
  S().Send("A");
  for (int k = 1; k <= confirmed; ++k) {
    ASSERT_TRUE(S().WaitForRow(20, "Enter Bulletin Board Name")) << S().Dump();
    S().Send(EntryKeys("board " + std::to_string(k), "111-000" + std::to_string(k)));
    ASSERT_TRUE(S().WaitForRow(23, "Save Entry?")) << S().Dump();
    S().Send("Y");
    ASSERT_TRUE(S().WaitForRow(23, "Add another BBS?")) << S().Dump();
    // Yes keeps the caller inside Add, so the entries just confirmed have not been followed by the
    // "No" that normally ends it.
    S().Send("Y");
  }
  // The unconfirmed one, half typed.
  ASSERT_TRUE(S().WaitForRow(20, "Enter Bulletin Board Name")) << S().Dump();
  S().Send("unconfirmed\r555");
  // The name on screen shows that the door has taken the unfinished entry before it is cut off.
  ASSERT_TRUE(S().WaitForText("UNCONFIRMED")) << S().Dump();

  switch (row.way) {
    case WayOut::kHangUp: S().HangUp(); break;
    case WayOut::kSighup: ASSERT_EQ(kill(S().Pid(), SIGHUP), 0); break;
    case WayOut::kSigterm: ASSERT_EQ(kill(S().Pid(), SIGTERM), 0); break;
    case WayOut::kTimeLimit:
    case WayOut::kIdleLimit: break;  // the door ends it by itself
  }
  // The five ways out share exit code 1; a caller who quits from the menu gets 0.
  EXPECT_EQ(S().WaitExit(30000), 1) << S().Dump();

  const auto records = Records(ReadFile(dir_ + "/DIALDEX.DAT"));
  // The old record stays first and the confirmed ones follow in the order typed, so record k is
  // "BOARD k". With 3 confirmed the file holds 4 records, and a fifth would be the unfinished one.
  ASSERT_EQ(records.size(), 1u + static_cast<std::size_t>(confirmed));
  EXPECT_EQ(records[0].name.Str(), "OLD BOARD");
  for (int k = 1; k <= confirmed; ++k) {
    const list::BbsRecord& r = records[static_cast<std::size_t>(k)];
    EXPECT_EQ(r.name.Str(), "BOARD " + std::to_string(k));
    EXPECT_EQ(r.phone.Str(), "(555)111-000" + std::to_string(k));
    EXPECT_EQ(r.location.Str(), "TESTVILLE, ON.");
    EXPECT_EQ(r.enteredBy.Str(), "ANN CALLER");
  }
}

INSTANTIATE_TEST_SUITE_P(EveryWayOut, AddWayOut, ::testing::Combine(::testing::ValuesIn(kWaysOut), ::testing::Values(1, 2, 3)),
                         [](const auto& param) {
                           // Gives names such as "HangUpAfter1Confirmed"; five ways times three
                           // counts makes 15 distinct ones.
                           return std::string(std::get<0>(param.param).name) + "After" +
                                  std::to_string(std::get<1>(param.param)) + "Confirmed";
                         });

}  // namespace
}  // namespace dialdex::e2e
