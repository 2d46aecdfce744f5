// Who owns an entry, for callers a DOOR32 host names through dialdex-session
// (caller_name = alias, the default): the caller's name compares as the
// record stores it, so a host's mixed-case name, or one longer than the
// field, still owns what that caller added; any other name does not, and the
// name anonymous callers are stored under owns nothing.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "e2e/harness/door_steps.h"
#include "e2e/harness/one_entry_board.h"
#include "e2e/harness/pty_session.h"
#include "platform/pc/ascii_case.h"
#include "support/board_list.h"

namespace dialdex::e2e {
namespace {

struct Caller {
  std::string alias;
  bool anonymous = false;
};

class EntryOwners : public OneEntryBoardCalls {
 protected:
  // One call through the launcher, up to the first page.
  void Call(const Caller& c) { OneEntryBoardCalls::Call("Real Name", c.alias, c.anonymous); }
  void AddAlpha() { AddOneBoard(S(), "alpha board", "111-1111"); }
  // Edit and then Kill of entry 1 (ALPHA BOARD sorts first), carried through
  // when permitted, else each refused.
  void EditAndKill(bool permitted, const std::string& editor) {
    editor_ = editor;
    S().Send("E");
    ASSERT_TRUE(S().WaitForRow(23, "Enter number to edit [1-2], 0 to Quit:")) << S().Dump();
    S().Send("1\r");
    if (permitted) {
      ASSERT_TRUE(S().WaitForText("Edit Entry Mode")) << S().Dump();
      S().Send(std::string(12, '\r'));
      ASSERT_TRUE(S().WaitForRow(23, "Save changes?")) << S().Dump();
      S().Send("Y");
      ASSERT_TRUE(S().WaitForRow(23, "Command:")) << S().Dump();
      // The editor becomes the enterer, as the host's record spells them
      // (the launcher finds a caller's record in any letter case).
      const std::vector<std::string> names = Names();
      EXPECT_NE(std::find_if(names.begin(), names.end(),
                             [&](const std::string& n) {
                               return platform::UpperCase(n) == platform::UpperCase("ALPHA BOARD/" + editor_.substr(0, 25));
                             }),
                names.end());
    } else {
      ASSERT_TRUE(S().WaitForRow(23, "You are not permitted to EDIT this entry.  Press Any Key..")) << S().Dump();
      S().Send(" ");
      ASSERT_TRUE(S().WaitForRow(23, "Command:")) << S().Dump();
    }
    TryOnFirstEntry("K", "Enter Number to KILL [1-2], 0 to Quit:",
                    "You are not permitted to KILL this entry.  Press Any Key..", permitted);
  }
  std::string editor_;
};

TEST_F(EntryOwners, TheNameAsStoredOwnsTheEntry) {
  const std::string long26 = "Abcdefghij Klmnopqrst Uvwx";  // stored as its first 25
  const struct Row {
    const char* what;
    Caller enterer;
    Caller caller;
    const char* storedAs;
    bool permitted;
  } rows[] = {
      {"a mixed-case name owns what it added", {"Ann Caller"}, {"Ann Caller"}, "Ann Caller", true},
      {"in any case the host gives it", {"Ann Caller"}, {"ANN CALLER"}, "Ann Caller", true},
      {"another name does not", {"Ann Caller"}, {"Bob Caller"}, "Ann Caller", false},
      {"nor a name that begins the same", {"Ann Caller"}, {"Ann"}, "Ann Caller", false},
      {"a name longer than the field owns what it added", {long26}, {long26}, "Abcdefghij Klmnopqrst Uvw", true},
      {"a shorter name within the field's width does not", {long26}, {"Abcdefghij Klmnopqrst Uv"},
       "Abcdefghij Klmnopqrst Uvw", false},
      {"a caller the host names GUEST owns nothing anonymous callers added", {"GUEST", true}, {"GUEST"}, "GUEST",
       false},
      {"in no letter case", {"GUEST", true}, {"Guest"}, "GUEST", false},
      {"anonymous callers are stored as GUEST, whatever the drop file says", {"VISITOR", true}, {"VISITOR"}, "GUEST",
       false},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    WriteFile(dir_ + "/DIALDEX.DAT", test_support::RecordBytes("ZULU BOARD", "(555)010-0009", "SOMEONE"));
    ASSERT_NO_FATAL_FAILURE(Call(r.enterer));
    ASSERT_NO_FATAL_FAILURE(AddAlpha());
    ASSERT_NO_FATAL_FAILURE(QuitTheDoor(S()));
    EXPECT_EQ(Names(), (std::vector<std::string>{"ZULU BOARD/SOMEONE", std::string("ALPHA BOARD/") + r.storedAs}));

    ASSERT_NO_FATAL_FAILURE(Call(r.caller));
    ASSERT_NO_FATAL_FAILURE(EditAndKill(r.permitted, r.caller.alias));
    ASSERT_NO_FATAL_FAILURE(QuitTheDoor(S()));
    if (r.permitted) {
      EXPECT_EQ(Names(), (std::vector<std::string>{"ZULU BOARD/SOMEONE"}));
    } else {
      EXPECT_EQ(Names(), (std::vector<std::string>{"ZULU BOARD/SOMEONE", std::string("ALPHA BOARD/") + r.storedAs}));
    }
  }
}

}  // namespace
}  // namespace dialdex::e2e
