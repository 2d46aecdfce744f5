/*
 * Checks the three help screens against a table of expected rows and colours. ShowAfter runs the
 * help from its first screen with a given number of keys, so n keys leave screen n + 1 waiting and
 * three keys let ShowHelp return. Because each run starts over, the tests clear the screen
 * themselves wherever leftovers could hide a fault in the rows. The last test adds host files, to
 * see the status line redrawn and the time limit enforced.
 */
#include "door/help_screens.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "door_fixture.h"

namespace dialdex::door {
namespace {

class HelpTest : public testing::DoorFixture {
 protected:
  // Shows the help with `keys` typed; the screen it stops on when they run
  // out (or the cleared screen after the last).
  void ShowAfter(int keysTyped) {
    // Row 25 belongs to the status line, so the help has to work inside rows 1 to 24.
    crt.Window(1, 1, 80, 24);
    Type(std::string(static_cast<std::size_t>(keysTyped), 'x'));
    // ExitCodeOf gives -1 when the call returns normally. Any other value means that the door
    // ended inside the help, usually because the keys ran out.
    returned = ExitCodeOf([&] { ShowHelp(ctx); }) == -1;
  }
  bool returned = false;
};

// What a row shows: text from column 1 (or centred), and the colour at a column.
struct HelpRow {
  // Rows and columns count from 1, as on the screen.
  int row;
  std::string text;  // the row trimmed
  int column;        // where the colour is sampled
  int colour;
};

// "DIALDEX HELP" has 12 letters, so (80 - 12) / 2 gives 34 blanks and the text starts in column
// 35, where the table samples its colour. Odd remainders round down: 27 letters get 26 blanks. The
// text must not exceed 80 characters, since the subtraction is unsigned and would wrap.
std::string Centred(const std::string& text) { return std::string((80 - text.size()) / 2, ' ') + text; }

// On the command rows the samples fall on both sides of the colour change: columns 1 to 4, the
// command's name, show 14, and from column 6 on the description shows 15. When a text is moved,
// its sampled column has to move with it.
const std::vector<std::vector<HelpRow>> kScreens = {
    {
        {1, Centred("DIALDEX v1.01 - By Halvorsk"), 27, 15},
        {4, Centred("DIALDEX HELP"), 35, 10},
        {6, "Dialdex is a Bulletin Board list with a difference!  Dialdex will allow you", 1, 15},
        {7, "to EASILY navigate through PAGES of Bulletin Board Records and optionally", 1, 15},
        {8, "View/Download the information regarding the Bulletin Boards contained within", 1, 15},
        {9, "this list.  Dialdex uses a Searchlight-style command bar to allow you to scroll", 1, 15},
        {10, "through the choices and select the appropriate choice.  Each of the commands", 1, 15},
        {11, "may also be executed by pressing the FIRST LETTER of a specific command.", 1, 15},
        {13, "Press [RETURN]:", 1, 15},
    },
    {
        {1, Centred("DIALDEX HELP"), 35, 10},
        {3, Centred("Command Summary:"), 33, 11},
        {6, "Next - View next page of Bulletin Board Records.", 1, 14},
        {8, "Prev - View previous page of Bulletin Board Records.", 6, 15},
        {10, "Goto - Go to a specific page of Bulletin Board Records.", 4, 14},
        {12, "Zoom - View the complete page of information on a specific", 1, 14},
        {13, "       Bulletin Board Record.", 8, 15},
        {15, "Add  - Add another BBS Record to the list.", 3, 14},
        {17, "Edit - Edit information about a specific BBS Record.", 6, 15},
        {18, "       Access to Edit is restricted to the user who ENTERED", 8, 15},
        {19, "       the bbs information, the SYSOP of that particular BBS", 8, 15},
        {20, "       record, or the current user (if user has sufficient access).", 8, 15},
        {23, "Press [RETURN]:", 1, 15},
    },
    {
        {1, Centred("DIALDEX HELP"), 35, 10},
        {3, Centred("Command Summary (cont'd):"), 28, 11},
        {6, "Kill - Delete a BBS Record from the list.  Access to KILL is", 1, 14},
        {7, "       restricted to the user who ENTERED the bbs information,", 8, 15},
        {8, "       the SYSOP of that particular BBS record, or the current", 8, 15},
        {9, "       user (if user has sufficient access).", 8, 15},
        {11, "Find - Search for a specific Bulletin Board Record.", 4, 14},
        {13, "List - Create a text list of all the Bulletin Board Records listed.", 6, 15},
        {14, "       The list option also allows you to select your Archiver", 8, 15},
        {15, "       preference and the Transfer Protocol you wish to use for download.", 8, 15},
        {17, "Help - Read the DIALDEX Help Screens (What you are reading now!).", 1, 14},
        {19, "Quit - Exit the DIALDEX program.", 8, 15},
        {22, "Press [RETURN]:", 1, 15},
    },
};

TEST_F(HelpTest, ThreeScreensRowForRow) {
  for (std::size_t screen = 0; screen < kScreens.size(); ++screen) {
    SCOPED_TRACE(screen + 1);
    // The blank-row check below would otherwise see what the previous pass left behind.
    crt.ClrScr();
    ShowAfter(static_cast<int>(screen));
    // The help must still be waiting for a key; after a return there would be no screen to
    // compare.
    ASSERT_FALSE(returned);
    // Twenty-five places let the row number serve as the index directly; place 0 stays unused.
    std::vector<bool> listed(25, false);
    for (const HelpRow& r : kScreens[screen]) {
      listed[static_cast<std::size_t>(r.row)] = true;
      EXPECT_EQ(RowTrimmed(r.row), r.text) << "row " << r.row << "\n" << Dump();
      EXPECT_EQ(Fg(r.column, r.row), r.colour) << "row " << r.row << " col " << r.column;
    }
    // Row 1 can be left out because each of the three screens lists it, so the loop above has
    // already compared it.
    for (int row = 2; row <= 24; ++row) {
      if (!listed[static_cast<std::size_t>(row)]) {
        EXPECT_TRUE(RowBlank(row)) << "row " << row << "\n" << Dump();
      }
    }
  }
}

TEST_F(HelpTest, TrailingBlanksAreKeptAndAnyKeyMovesOn) {
  ShowAfter(1);
  const std::string edit = "       the bbs information, the SYSOP of that particular BBS ";
  // Row reads exactly as many columns as the text has, its last blank included, where RowTrimmed
  // would drop that blank.
  EXPECT_EQ(Row(19, 1, static_cast<int>(edit.size())), edit);
  crt.ClrScr();
  ShowAfter(2);
  const std::string kill = "Kill - Delete a BBS Record from the list.  Access to KILL is ";
  EXPECT_EQ(Row(6, 1, static_cast<int>(kill.size())), kill);

  crt.ClrScr();
  // Three keys dismiss three screens. They are the letter x, although the prompt names RETURN.
  ShowAfter(3);
  EXPECT_TRUE(returned);
  EXPECT_TRUE(keys.Empty());
  for (int row = 1; row <= 24; ++row) EXPECT_TRUE(RowBlank(row)) << row;
}

TEST_F(HelpTest, EveryScreenRefreshesTheStatusLine) {
  present_host::StandInHostFiles files = HostFiles(1440);
  // A fatal assertion inside a helper only leaves the helper, so this wrapper is needed to stop
  // the test as well.
  ASSERT_NO_FATAL_FAILURE(WriteHostFiles(files));
  for (int screen = 0; screen < 3; ++screen) {
    SCOPED_TRACE(screen + 1);
    // Blanks the first letter of "User:", so the full text can only be there again if the help has
    // redrawn the line.
    crt.PokeCell(2, 25, ' ', 0x07);
    ShowAfter(screen);
    EXPECT_EQ(Row(25, 2, 17), "User: ANN CALLER");
    // Drawing row 25 must not leave the window enlarged, or later scrolling would take the status
    // line with it.
    EXPECT_EQ(crt.WindowBottom(), 24);
  }
  // Drawn after the refresh, the screens keep their colours.
  EXPECT_EQ(Fg(1, 6), 14);

  // Rewriting the files is enough: the next help screen reads the new limit and ends the door
  // instead of waiting for a key.
  files.timeLimit = 0;
  ASSERT_NO_FATAL_FAILURE(WriteHostFiles(files));
  crt.ClrScr();
  ShowAfter(0);
  EXPECT_FALSE(returned);
  EXPECT_EQ(RowTrimmed(1), "Time Limit Exceeded!");
}

}  // namespace
}  // namespace dialdex::door
