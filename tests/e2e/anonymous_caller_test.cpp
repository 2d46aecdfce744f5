// Callers the host cannot name, as the stand-alone telnet node starts them
// (dialdex-session --anonymous, every caller the drop file's GUEST): each is
// shown and stored as GUEST, but none owns what GUEST entered; a caller the
// host names still keeps their own entries.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "e2e/harness/door_steps.h"
#include "e2e/harness/one_entry_board.h"
#include "e2e/harness/pty_session.h"

namespace dialdex::e2e {
namespace {

class AnonymousCaller : public OneEntryBoardCalls {
 protected:
  // One call through the launcher, up to the first page.
  void Call(const std::string& alias, bool anonymous) { OneEntryBoardCalls::Call("Guest Caller", alias, anonymous); }
  void AddBoard(const std::string& name) { AddOneBoard(S(), name, "111-1111"); }
  void Try(const char* command, const char* prompt, const char* refusal, bool permitted) {
    TryOnFirstEntry(command, prompt, refusal, permitted);
  }
  void Quit() { QuitTheDoor(S()); }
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
