// The strict terminal that unit, end-to-end and fuzz tests check the wire
// with: if it let a fault through, every suite relying on it would too.
#include "support/bbs_terminal_model.h"

#include <gtest/gtest.h>

#include <string>

namespace dialdex::test_support {
namespace {

using platform::Charset;

// CSI 2J alone leaves a CSI H due, so the two go together. After them the screen is blank, drawing
// is allowed and the cursor is known to be at 1,1.
constexpr const char* kClear = "\x1b[2J\x1b[H";

struct WireCase {
  const char* what;
  std::string wire;  // after a clear and home unless it says otherwise
  // Must not be null: the loop reads its first character to tell a clean case from a faulty one.
  const char* fault;  // a part of the first fault; empty: none
  Charset charset = Charset::kCp437;
  // False where the missing clear is itself what is tested.
  bool clearFirst = true;
};

TEST(BbsTerminalModel, FaultsWhatABbsTerminalCouldTakeAnotherWay) {
  // Positions are row;column, so 25;79 followed by XY puts X in column 79 and Y in the last cell,
  // and 1;78 with a move of 3 right would reach column 81. The cut UTF-8 literal is in two pieces
  // because A is a hex digit and would otherwise be read as part of the \x94 escape.
  const WireCase cases[] = {
      {"positions, colours, erase and insert", "AB\x1b[5;10HC\x1b[0;1;5;33;44mD\x1b[K\x1b[@", ""},
      {"relative moves and CR LF", "\x1b[3;3H\x1b[A\x1b[2B\x1b[4C\x1b[Dx\r\ny", ""},
      {"CR after column 80 then a new position", "\x1b[1;80HX\r\x1b[2;1HY", ""},
      {"a glyph after column 80", "\x1b[1;80HXY", "cursor not known"},
      {"CR after column 80 leaves the row unknown", "\x1b[1;80HX\rY", "cursor not known"},
      {"LF after column 80", "\x1b[1;80HX\r\n", "LF with the row not known"},
      {"a relative move after column 80", "\x1b[3;80HX\x1b[B", "CSI B with the cursor not known"},
      {"an erase after column 80", "\x1b[3;80HX\x1b[K", "erase with the cursor not known"},
      {"LF on row 25", "\x1b[25;1H\n", "LF on row 25"},
      {"the last cell", "\x1b[25;79HXY", "last cell"},
      {"up off the screen", "\x1b[A", "CSI A off the screen"},
      {"right off the screen", "\x1b[1;78H\x1b[3C", "CSI C off the screen"},
      {"a move of 0", "\x1b[5;5H\x1b[0D", "move of 0"},
      {"position off the screen", "\x1b[26;1H", "off the screen"},
      {"column off the screen", "\x1b[1;81H", "off the screen"},
      {"bell", "\x07", "control byte 7"},
      {"backspace", "A\x08", "control byte 8"},
      {"form feed", "\x0c", "control byte 12"},
      {"IAC", "\xff", "IAC"},
      {"ESC without CSI", "\x1b(B", "ESC not starting a CSI"},
      {"private sequence", "\x1b[?25l", "final ?"},
      {"erase with a parameter", "\x1b[2K", "CSI K with parameters"},
      {"erase below", "\x1b[J", "CSI J other than 2J"},
      {"SGR 22", "\x1b[22m", "SGR 22"},
      {"bright colours", "\x1b[91m", "SGR 91"},
      {"empty SGR", "\x1b[m", "empty parameter"},
      {"huge parameter", "\x1b[10000C", "out of range"},
      {"2J without a position", "\x1b[2J\x1b[0m\x1b[C", "not followed by CSI H"},
      {"a glyph before the first clear", "\x1b[HA", "before the first clear", Charset::kCp437, false},
      {"UTF-8 frame", "\xe2\x94\x80\xe2\x94\x82", "", Charset::kUtf8},
      {"C1 control", "\xc2\x85", "C1 control", Charset::kUtf8},
      {"cut UTF-8", "\xe2\x94" "A", "broken UTF-8", Charset::kUtf8},
      {"raw CP437 on a UTF-8 line", "\xc4\xc4", "broken UTF-8", Charset::kUtf8},
  };
  for (const WireCase& c : cases) {
    SCOPED_TRACE(c.what);
    // A new terminal for each case, so that no fault, colour or cursor position carries over into
    // the next.
    BbsTerminalModel wire(c.charset);
    wire.Feed(std::string(c.clearFirst ? kClear : "") + c.wire);
    if (*c.fault == '\0') {
      EXPECT_EQ(wire.FaultText(), "");
    } else {
      // Must stop here when there is no fault, since front() on an empty vector is undefined.
      ASSERT_FALSE(wire.Faults().empty());
      // Only the first fault is compared, because one bad byte may bring others after it; the
      // message prints them all.
      EXPECT_NE(wire.Faults().front().find(c.fault), std::string::npos) << wire.FaultText();
    }
  }
}

TEST(BbsTerminalModel, ShowsWhatTheBytesDrawAndSaysWhereItDiffers) {
  BbsTerminalModel wire;
  // The second clear comes under a blue background and so fills the screen with it. X at 3,3
  // leaves the cursor at column 4; CSI A and CR take it to column 1 of row 2, where Y is drawn
  // after SGR 0 has dropped the bold and the blue.
  wire.Feed(std::string(kClear) + "\x1b[44m\x1b[2J\x1b[H\x1b[3;3H\x1b[1;31mX\x1b[A\r\x1b[0;32mY");
  ASSERT_EQ(wire.FaultText(), "");
  EXPECT_EQ(wire.At(3, 3).glyph, "X");
  // Blue background 0x10, bold 0x08 and red 0x04 make 0x1C.
  EXPECT_EQ(wire.At(3, 3).attr, 0x1C) << "PC colour order: ANSI red is PC 4, ANSI blue PC 1";
  EXPECT_EQ(wire.At(1, 2).attr, 0x02);
  EXPECT_EQ(wire.At(80, 25).attr & 0x70, 0x10) << "the clear fills with the background";
  EXPECT_EQ(wire.Column(), 2);
  EXPECT_EQ(wire.Row(), 2);

  platform::ScreenState model;
  // The cleared cells hold 0x10, not 0x17, yet they match: a blank cell is compared by its
  // background only. The fill must come before the two glyph cells are set, or it would overwrite
  // their colours.
  for (auto& cell : model.grid.cells) cell.attr = 0x17;
  model.grid.At(3, 3) = platform::Cell{'X', 0x1C};
  model.grid.At(1, 2) = platform::Cell{'Y', 0x02};
  model.cursorColumn = 2, model.cursorRow = 2;
  EXPECT_EQ(wire.Differences(model), "");

  // Without the bold bit 0x1C becomes 0x14. X is not blank, so its foreground counts too.
  model.grid.At(3, 3).attr = 0x14;
  model.cursorRow = 3;
  // Cells and cursor are listed column first, glyph codes and attributes in hex.
  EXPECT_EQ(wire.Differences(model), "cell 3,3 wants ch 58 attr 14, shows \"X\" attr 1C\n"
                                      "cursor at 2,2 (0: not known), wants 2,3\n");
}

// A bare LF away from column 1 lands on another cell behind a host that
// adds a CR; CR LF and LF from column 1 land on the same cell either way.
TEST(BbsTerminalModel, LineFeedAsTheTerminalOrAsAHostThatAddsCarriageReturns) {
  using LineFeed = BbsTerminalModel::LineFeed;
  struct Case {
    const char* wire;
    // Taken before the X that the loop adds to each wire.
    int keepsColumn, carriageReturnToo;  // the column it leaves
    int row;
  } cases[] = {
      {"\x1b[3;10H\n", 10, 1, 4},
      {"\x1b[3;10H\r\n", 1, 1, 4},
      {"\x1b[3;1H\n\n", 1, 1, 5},
      {"\x1b[3;10H\x1b[2B", 10, 10, 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.wire);
    for (LineFeed lineFeed : {LineFeed::kKeepsColumn, LineFeed::kCarriageReturnToo}) {
      BbsTerminalModel wire(Charset::kCp437, {}, lineFeed);
      wire.Feed(std::string(kClear) + c.wire + "X");
      ASSERT_EQ(wire.FaultText(), "");
      // The X moves the cursor one further: after an LF from column 10 it ends at 11 where the
      // column is kept, and at 2 where a CR is added.
      EXPECT_EQ(wire.Column(), 1 + (lineFeed == LineFeed::kKeepsColumn ? c.keepsColumn : c.carriageReturnToo));
      EXPECT_EQ(wire.Row(), c.row);
    }
  }
  BbsTerminalModel host(Charset::kCp437, {}, LineFeed::kCarriageReturnToo);
  host.Feed(std::string(kClear) + "\x1b[25;5H\n");
  EXPECT_NE(host.FaultText().find("LF on row 25"), std::string::npos) << "the CR does not save the scroll";
}

TEST(BbsTerminalModel, AfterAnotherProgramNothingIsKnownUntilTheNextClear) {
  BbsTerminalModel wire;
  wire.Feed(kClear);
  // The bell and the private sequence would both be faults if given to Feed.
  wire.FeedForeign("\x1b[12;1H\x1b[1;44mleft over\x07 \x1b[?25l");
  EXPECT_EQ(wire.FaultText(), "") << "another program's bytes are not the renderer's";
  EXPECT_EQ(wire.At(1, 12).glyph, "l");
  // CSI H gives a position but does not stand in for the clear, so the A is still a fault although
  // this terminal was cleared earlier.
  wire.Feed("\x1b[HA");
  EXPECT_NE(wire.FaultText().find("before the first clear"), std::string::npos) << wire.FaultText();
}

}  // namespace
}  // namespace dialdex::test_support
