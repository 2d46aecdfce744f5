/*
 * Drives the toolkit's horizontal choice bar and its yes/no question with scripted keys, then
 * reads the answer, the characters and the colours back from the screen. Building a bar splits its
 * texts and fixes its columns, while drawing and key reading wait for Run, so the layout can be
 * checked before a key is typed. Keys have to be queued before Run or AskYesNo is called, since
 * both read until a choice is made. The table-driven tests make a new screen and key script for
 * each case, so nothing carries over from one to the next.
 */
#include "toolkit/command_bar.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/screen_on_keys.h"
#include "toolkit/colour_roles.h"

using namespace dialdex::platform;
using dialdex::test_support::ScriptedKeys;
using namespace dialdex::toolkit;

namespace {

// A resting first letter keeps the hot colour but takes the background of the other words; the key
// table compares the choices that are not highlighted with it.
constexpr std::uint8_t kHotLetterAttr = ColourPair{kBarHotLetter, kBarWord.background}.Attribute();

// Words and descriptions are separated by blanks and paired by position, and an underscore stands
// for a blank inside one of them. Both lists hold eleven entries, so a choice added here needs a
// word, a description and a higher itemCount together.
CommandBarSetup MainBar() {
  CommandBarSetup setup;
  setup.commandText = "Next Prev Goto Zoom Add Edit Kill Find List Help Quit";
  setup.descriptionText =
      "View_next_page View_previous_page Goto_a_specific_page Zoom-in_on_an_entry Add_a_new_entry_to_list "
      "Edit_an_entry_in_list Kill_an_entry_in_list Find_an_entry_in_list Create_a_list_for_download Help_me! "
      "Exit_Dialdex";
  setup.itemCount = 11;
  setup.row = 23;
  setup.prompt = "Command: ";
  return setup;
}

struct CommandBarTest : ::testing::Test, dialdex::test_support::ScreenOnKeys {
  std::uint8_t Attr(int column, int row) { return crt.Screen().At(column, row).attr; }
  // Trailing blanks off.
  std::string Trimmed(int row) {
    std::string s = Row(row);
    // On a row of blanks find_last_not_of gives npos, and npos + 1 wraps to 0, so the result is
    // empty rather than the whole row.
    return s.substr(0, s.find_last_not_of(' ') + 1);
  }
};

TEST_F(CommandBarTest, MainBarColumnsFollowThePromptAndPaddedWords) {
  CommandBar bar(crt, MainBar());
  // A word takes its length plus a blank on either side. The 9-character prompt puts Next at 10,
  // its 6 cells put Prev at 16, and Add's 5 cells from 34 put Edit at 39.
  const int columns[] = {10, 16, 22, 28, 34, 39, 45, 51, 57, 63, 69};
  ASSERT_EQ(bar.ItemCount(), 11);
  for (int i = 1; i <= 11; ++i) EXPECT_EQ(bar.Column(i), columns[i - 1]) << "choice " << i;
  // Key holds the leading blank and the first letter, Name the other letters and the trailing
  // blank, so the two can be drawn in different colours and still join into one choice.
  EXPECT_EQ(bar.Key(1), " N");
  EXPECT_EQ(bar.Name(1), "ext ");
  EXPECT_EQ(bar.Key(11), " Q");
  EXPECT_EQ(bar.Name(11), "uit ");
  EXPECT_EQ(bar.Description(4), "Zoom-in on an entry");
  EXPECT_EQ(bar.Description(11), "Exit Dialdex");
  EXPECT_EQ(Row(23), std::string(80, ' '));  // building it draws nothing

  keys.Type("\r");
  EXPECT_EQ(bar.Run(), 1);
  EXPECT_EQ(Trimmed(23), "Command:  Next  Prev  Goto  Zoom  Add  Edit  Kill  Find  List  Help  Quit");
  EXPECT_EQ(Attr(74, 23), 0x0F);  // Quit's trailing blank: the bar ends in column 74
  EXPECT_EQ(Attr(75, 23), 0x07);  // untouched
}

TEST_F(CommandBarTest, SplittingKeepsEmptyWordsCutsNamesAndDescriptions) {
  CommandBarSetup setup;
  setup.commandText = "Go_on  Abcdefghijklmnopq X";
  setup.descriptionText = "First_one _ " + std::string(40, 'd');
  setup.itemCount = 4;
  setup.prompt = "P> ";
  CommandBar bar(crt, setup);
  EXPECT_EQ(bar.Key(1), " G");
  EXPECT_EQ(bar.Name(1), "o on ");
  EXPECT_EQ(bar.Key(2), "  ");  // two blanks in a row give an empty word
  EXPECT_EQ(bar.Name(3), "bcdefghijklmn");  // cut to 13 on the screen...
  // The prompt is 3 characters, "Go on" takes 5 + 2 cells, the empty word just its 2 blanks and
  // the 17-letter word 19, which gives columns 4, 11, 13 and 32.
  EXPECT_EQ(bar.Column(1), 4);
  EXPECT_EQ(bar.Column(2), 4 + 7);
  EXPECT_EQ(bar.Column(3), 11 + 2);
  EXPECT_EQ(bar.Column(4), 13 + 19);  // ...but its full width counts here
  EXPECT_EQ(bar.Description(1), "First one");
  EXPECT_EQ(bar.Description(2), " ");
  // Descriptions have a limit of their own: 35 of the 40 characters are kept.
  EXPECT_EQ(bar.Description(3), std::string(35, 'd'));
}

TEST_F(CommandBarTest, MainBarKeys) {
  // A letter that starts a choice ends Run at once, so those cases have no Enter; arrows and Space
  // just move the highlight until Enter takes it. Left twice goes from 1 to 11 to 10; were its
  // scan code taken for the letter K, Run would answer 7.
  const struct {
    const char* name;
    std::vector<int> keys;  // negative: an extended key with that scan code
    int result;
  } cases[] = {
      {"lower-case first letter", {'q'}, 11},
      {"upper-case first letter", {'Q'}, 11},
      {"letter in the middle", {'z'}, 4},
      {"Enter takes the first choice", {'\r'}, 1},
      {"Left wraps to the last", {-scan::kLeft, '\r'}, 11},
      {"Left's scan code is K but never chooses Kill", {-scan::kLeft, -scan::kLeft, '\r'}, 10},
      {"Right moves on", {-scan::kRight, -scan::kRight, '\r'}, 3},
      {"Right wraps to the first", {-scan::kLeft, -scan::kRight, '\r'}, 1},
      {"Space moves on", {' ', ' ', '\r'}, 3},
      {"eleven Spaces come back to Next",
       {' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', '\r'}, 1},
      {"digits, Escape and other bytes change nothing", {'1', '9', 27, 8, 0xE9, '\r'}, 1},
      {"other extended keys change nothing", {-scan::kUp, -scan::kDel, -0x10 /* Q */, '\r'}, 1},
      {"letters that start no choice", {'x', 'b', '\r'}, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ScriptedKeys script;
    for (int k : c.keys) {
      if (k < 0) {
        script.TypeExtended(static_cast<std::uint8_t>(-k));
      } else {
        script.Type(std::string(1, static_cast<char>(k)));
      }
    }
    Crt screen{script, nullptr, CrtOptions{[](int) {}}};
    screen.Window(1, 1, 80, 24);
    CommandBar bar(screen, MainBar());
    EXPECT_EQ(bar.Run(), c.result);
    EXPECT_TRUE(script.Empty()) << "Run read past its choice";
    // Only the chosen one is highlighted.
    for (int i = 1; i <= 11; ++i) {
      // Column is the leading blank, so the first letter stands one cell further on. That cell is
      // checked because a resting choice shows its hot colour there.
      EXPECT_EQ(screen.Screen().At(bar.Column(i) + 1, 23).attr, i == c.result ? kBarChosen.Attribute() : kHotLetterAttr) << "choice " << i;
    }
  }
}

TEST_F(CommandBarTest, ChoosingByLetterMovesHighlightAndDescription) {
  crt.Window(1, 1, 80, 24);
  CommandBar bar(crt, MainBar());
  keys.Type("q");
  EXPECT_EQ(bar.Run(), 11);
  // The description goes on the row below the bar, here 24 for a bar on row 23.
  EXPECT_EQ(Trimmed(24), "Exit Dialdex");
  EXPECT_EQ(Attr(1, 24), 0x0A);  // hot colour on the normal background
  for (int c = 69; c <= 74; ++c) EXPECT_EQ(Attr(c, 23), kBarChosen.Attribute()) << c;
  EXPECT_EQ(Attr(11, 23), 0x0A);  // Next back to normal: hot first letter...
  EXPECT_EQ(Attr(12, 23), 0x0F);  // ...and the rest 15 on 0
}

TEST_F(CommandBarTest, LaterChoiceWinsOnASharedLetter) {
  CommandBarSetup setup;
  // Alpha and Again both start with A; a search that stopped at its first match would answer 1
  // instead of 3.
  setup.commandText = "Alpha Beta Again";
  setup.descriptionText = "a1 b a2";
  setup.itemCount = 3;
  setup.prompt = "? ";
  CommandBar bar(crt, setup);
  keys.TypeExtended(scan::kRight);  // from Beta, so both matches move the highlight
  keys.Type("a");
  EXPECT_EQ(bar.Run(), 3);
  EXPECT_EQ(Trimmed(24), "a2");
  EXPECT_EQ(Attr(bar.Column(1) + 1, 23), 0x0A);  // Alpha is not left highlighted
  EXPECT_EQ(Attr(bar.Column(2) + 1, 23), 0x0A);
  EXPECT_EQ(Attr(bar.Column(3) + 1, 23), kBarChosen.Attribute());
  EXPECT_EQ(crt.TextAttr(), kBarChosen.Attribute());  // Run leaves the selected colours set
}

TEST_F(CommandBarTest, PromptAndChoicesAreDrawnAsData) {
  CommandBarSetup setup = MainBar();
  setup.prompt = std::string("\r\nX\b", 4);
  setup.commandText = "Y\r Z";
  setup.descriptionText = std::string("d\a\x1b", 3) + " e";
  setup.itemCount = 2;
  CommandBar bar(crt, setup);
  keys.Type("\r");
  EXPECT_EQ(bar.Run(), 1);
  // Four prompt cells, four for the first choice with its blanks and three for the second make 11.
  // Each control byte fills a cell of its own instead of moving the cursor, and the bell byte in
  // the description must not sound either.
  EXPECT_EQ(Row(23, 1, 11), std::string("\r\nX\b Y\r  Z ", 11));
  EXPECT_EQ(Row(24, 1, 3), std::string("d\a\x1b", 3));
  EXPECT_EQ(crt.BellCount(), 0);
}

// A bar whose prompt and descriptions are drawn its own way: Run must use them.
class OwnBar : public CommandBar {
 public:
  using CommandBar::CommandBar;
  std::vector<int> shown;
  std::vector<std::string> prompts;
  void ShowDescription(int item) override {
    shown.push_back(item);
    crt_.GotoXY(1, 24);
    // Item 1 gives 11 stars and item 7 gives 5, so stars of an earlier text would stay visible if
    // the row were not cleared in between. An item above 12 would wrap the unsigned count.
    crt_.WriteData("own" + std::string(static_cast<std::size_t>(12 - item), '*'));  // shorter each time
  }
  void DrawPrompt(std::string_view text) override {
    prompts.emplace_back(text);
    crt_.GotoXY(1, 23);
    crt_.WriteData("OWN>");
  }
};

TEST_F(CommandBarTest, RunCallsOverriddenPromptAndDescriptionThroughTheVirtualCall) {
  OwnBar own(crt, MainBar());
  CommandBar& bar = own;
  keys.TypeExtended(scan::kRight);
  keys.Type(" k");
  EXPECT_EQ(bar.Run(), 7);
  EXPECT_EQ(own.prompts, std::vector<std::string>{"Command: "});
  // The first choice is shown before a key is read; then Right goes to 2, the blank to 3 and k
  // straight to 7.
  EXPECT_EQ(own.shown, (std::vector<int>{1, 2, 3, 7}));
  EXPECT_EQ(Row(23, 1, 4), "OWN>");
  EXPECT_EQ(Trimmed(24), "own*****");  // moving the highlight cleared the longer ones
}

TEST_F(CommandBarTest, AskYesNoPlacesYesAndNoAfterTheQuestion) {
  // The last literal is split because a hex escape takes in every hex digit that follows, so the 5
  // would become part of it. There x, Escape and 5 are passed over and n answers 2.
  const struct {
    const char* keys;
    int row;
    int answer;
  } cases[] = {{"\r", 23, 1}, {"n", 23, 2}, {"N", 24, 2}, {"y", 24, 1}, {"x\x1b" "5n", 23, 2}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.keys);
    ScriptedKeys script(c.keys);
    Crt screen{script, nullptr, CrtOptions{[](int) {}}};
    // Puts text on the row below the question, so that the check for a cleared description row has
    // something to find if the clearing is missed.
    screen.GotoXY(1, c.row + 1);
    screen.Write("left over");
    EXPECT_EQ(AskYesNo(screen, "Save changes? ", c.row), c.answer);
    std::string row;
    for (int col = 1; col <= 24; ++col) row += static_cast<char>(screen.Screen().At(col, c.row).ch);
    EXPECT_EQ(row, "Save changes?  Yes  No  ");
    // The question fills columns 1 to 14, Yes with its blanks 15 to 19, and No with its blanks 20
    // to 23.
    const int yesFrom = 15, noFrom = 20;
    const int chosen = c.answer == 1 ? yesFrom : noFrom, other = c.answer == 1 ? noFrom : yesFrom;
    EXPECT_EQ(screen.Screen().At(chosen + 1, c.row).attr, kBarChosen.Attribute());
    EXPECT_EQ(screen.Screen().At(other + 1, c.row).attr, 0x0A);
    EXPECT_EQ(screen.Screen().At(19, c.row).attr, c.answer == 1 ? kBarChosen.Attribute() : kBarWord.Attribute());  // Yes's trailing blank
    EXPECT_EQ(screen.Screen().At(24, c.row).ch, ' ');
    EXPECT_EQ(screen.Screen().At(1, c.row + 1).ch, ' ');  // the description row is cleared
    // Run on a plain bar leaves the highlight colours set; here the background is put back, so
    // what the caller writes next does not look like a chosen word.
    EXPECT_EQ(screen.TextAttr(), 0x0F);  // background back to 0, colour stays 15
  }
}

TEST_F(CommandBarTest, AskYesNoShowsTheQuestionAsData) {
  keys.Type("\r");
  AskYesNo(crt, std::string("BBS\r\n\a?", 7), 23);
  EXPECT_EQ(Row(23, 1, 7), std::string("BBS\r\n\a?", 7));
  EXPECT_EQ(crt.BellCount(), 0);
}

}  // namespace
