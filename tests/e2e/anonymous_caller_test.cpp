// Callers the host cannot name, as the stand-alone telnet node starts them
// (dialdex-session --anonymous, every caller the drop file's GUEST): each is
// shown and stored as GUEST, but none owns what GUEST entered; a caller the
// host names still keeps their own entries.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "list/bbs_record.h"
#include "e2e/harness/door_steps.h"
#include "e2e/harness/pty_session.h"
#include "support/host_fixtures.h"
#include "support/temp_dir.h"
#include "support/board_list.h"

namespace dialdex::e2e {
namespace {

using list::BbsRecord;
using list::kBbsRecordSize;

// Each test makes two calls, one after the other, on the same board directory and checks whether
// the second caller may change what the first one added. Call rewrites the drop file and starts a
// new launcher, AddBoard and Try drive the screens, and Quit must end a call before Names reads
// the list or the next Call replaces the session. The first test uses one alias for two anonymous
// callers; the second repeats the steps with a named caller as the contrast.
const std::string kSession = DIALDEX_BIN_DIR "/dialdex-session";

std::string Door32(const std::string& realName, const std::string& alias) {
  return "2\r\n0\r\n38400\r\nTEST HOST 1.0\r\n7\r\n" + realName + "\r\n" + alias + "\r\n10\r\n60\r\n1\r\n1\r\n";
}

class AnonymousCaller : public ::testing::Test {
 protected:
  void SetUp() override {
    WriteFile(dir_ + "/DIALDEX.CFG", test_support::DoorConfigText());
    // ZULU sorts after the ALPHA BOARD added later, so the new entry is number 1 on screen
    // although it stands second in the file.
    WriteFile(dir_ + "/DIALDEX.DAT", test_support::RecordBytes("ZULU BOARD", "(555)010-0009", "SOMEONE"));
  }
  // One call through the launcher, up to the first page.
  void Call(const std::string& alias, bool anonymous) {
    WriteFile(dir_ + "/NODE1.SYS", Door32("Guest Caller", alias));
    std::vector<std::string> args = {dir_ + "/NODE1.SYS", "1", dir_};
    // The option goes in front of the three operands; without it the same drop file counts as
    // naming its caller.
    if (anonymous) args.insert(args.begin(), "--anonymous");
    session_ = std::make_unique<PtySession>(LaunchOptions{kSession, args, dir_, {}});
    // A failed ASSERT returns from this helper alone, so the tests wrap each call in
    // ASSERT_NO_FATAL_FAILURE to stop there as well.
    ASSERT_TRUE(S().WaitForRow(23, "Press Any Key...")) << S().Dump();
    S().Send(" ");
    ASSERT_TRUE(S().WaitForRow(23, "Command:")) << S().Dump();
  }
  void AddBoard(const std::string& name) {
    S().Send("A");
    ASSERT_TRUE(S().WaitForRow(20, "Enter Bulletin Board Name")) << S().Dump();
    // Name and phone each end with a return, and ten more pass the other prompts unfilled.
    S().Send(name + "\r" + "111-1111\r" + "\r\r\r\r\r\r\r\r\r\r");
    ASSERT_TRUE(S().WaitForRow(23, "Save Entry?")) << S().Dump();
    S().Send("Y");
    ASSERT_TRUE(S().WaitForRow(23, "Add another BBS?")) << S().Dump();
    S().Send("N");
    ASSERT_TRUE(S().WaitForRow(23, "Command:")) << S().Dump();
  }
  // Entry 1 (the board sorted first) refused or offered to the caller.
  void Try(const char* command, const char* prompt, const char* refusal, bool permitted) {
    S().Send(command);
    ASSERT_TRUE(S().WaitForRow(23, prompt)) << S().Dump();
    S().Send("1\r");
    // The permitted branch answers a single yes-or-no question, which fits the kill command; the
    // refusal text is not looked at then, so the caller may pass an empty one.
    if (permitted) {
      ASSERT_TRUE(S().WaitForRow(23, "Are you sure?")) << S().Dump();
      S().Send("Y");
    } else {
      ASSERT_TRUE(S().WaitForRow(23, refusal)) << S().Dump();
      S().Send(" ");
    }
    ASSERT_TRUE(S().WaitForRow(23, "Command:")) << S().Dump();
  }
  void Quit() { QuitTheDoor(S()); }
  std::vector<std::string> Names() {
    const std::string bytes = ReadFile(dir_ + "/DIALDEX.DAT");
    std::vector<std::string> names;
    // The bound takes whole records only, and the names come out in file order, not in the sorted
    // order of the screen.
    for (std::size_t at = 0; at + list::kBbsRecordSize <= bytes.size(); at += list::kBbsRecordSize) {
      list::BbsRecord r;
      std::memcpy(&r, bytes.data() + at, list::kBbsRecordSize);
      names.push_back(r.name.Str() + "/" + r.enteredBy.Str());
    }
    return names;
  }
  PtySession& S() { return *session_; }

  test_support::TempDir temp_{"e2e"};
  std::string dir_ = temp_.Path();
  std::unique_ptr<PtySession> session_;
};

TEST_F(AnonymousCaller, ASecondGuestCannotEditOrKillTheFirstGuestsEntry) {
  ASSERT_NO_FATAL_FAILURE(Call("GUEST", true));
  ASSERT_NO_FATAL_FAILURE(AddBoard("alpha board"));
  ASSERT_NO_FATAL_FAILURE(Quit());
  // The added record follows the old one, and its second half is the stored enterer, which equals
  // the alias of the next caller too.
  EXPECT_EQ(Names(), (std::vector<std::string>{"ZULU BOARD/SOMEONE", "ALPHA BOARD/GUEST"})) << "stored as GUEST";
  EXPECT_NE(ReadFile(dir_ + "/DIALDEX.LOG").find("session start: caller GUEST (anonymous), comm type 2"),
            std::string::npos)
      << "the sysop's log does not take the name for the host's";

  // The drop file has the same alias and real name as before, so nothing in it tells the two
  // guests apart.
  ASSERT_NO_FATAL_FAILURE(Call("GUEST", true));
  ASSERT_NO_FATAL_FAILURE(Try("E", "Enter number to edit [1-2], 0 to Quit:",
                              "You are not permitted to EDIT this entry.  Press Any Key..", false));
  ASSERT_NO_FATAL_FAILURE(Try("K", "Enter Number to KILL [1-2], 0 to Quit:",
                              "You are not permitted to KILL this entry.  Press Any Key..", false));
  ASSERT_NO_FATAL_FAILURE(Quit());
  // The file must be unchanged after both refusals, since a refusal on screen alone would not
  // prove that nothing was written.
  EXPECT_EQ(Names(), (std::vector<std::string>{"ZULU BOARD/SOMEONE", "ALPHA BOARD/GUEST"}));
}

TEST_F(AnonymousCaller, ANamedCallerStillKillsTheirOwnEntry) {
  ASSERT_NO_FATAL_FAILURE(Call("ANN CALLER", false));
  ASSERT_NO_FATAL_FAILURE(AddBoard("alpha board"));
  ASSERT_NO_FATAL_FAILURE(Quit());

  ASSERT_NO_FATAL_FAILURE(Call("ANN CALLER", false));
  // The [1-2] in the prompt confirms that the first call's entry was saved and is there to be
  // killed.
  ASSERT_NO_FATAL_FAILURE(Try("K", "Enter Number to KILL [1-2], 0 to Quit:", "", true));
  ASSERT_NO_FATAL_FAILURE(Quit());
  EXPECT_EQ(Names(), (std::vector<std::string>{"ZULU BOARD/SOMEONE"}));
}

}  // namespace
}  // namespace dialdex::e2e
