/*
 * Writes text and colours through the shared screen fixture and reads cells, attributes and cursor
 * back, then runs a one-key script dry. GoogleTest builds a new fixture for each test, so no
 * colour or cursor position carries over.
 */
#include "platform/terminal/crt.h"

#include <gtest/gtest.h>

#include "platform/pc/halt.h"
#include "support/screen_on_keys.h"

using namespace dialdex::platform;

namespace {
struct CrtFixture : ::testing::Test, dialdex::test_support::ScreenOnKeys {
};
}  // namespace

TEST_F(CrtFixture, TeletypeControlsWrapAndScrollInsideWindow) {
  crt.Window(1, 1, 80, 3);
  // BS steps back without erasing and c then overwrites b, which leaves ac.
  crt.Write("ab\bc\r\nd");
  EXPECT_EQ(Row(1, 1, 2), "ac");
  EXPECT_EQ(Row(2, 1, 1), "d");
  crt.GotoXY(80, 3);
  crt.Write("x");  // last cell of the window: wraps and scrolls
  EXPECT_EQ(Row(1, 1, 1), "d");
  EXPECT_EQ(Row(2, 80, 80), "x");
  EXPECT_EQ(crt.WhereX(), 1);
  EXPECT_EQ(crt.WhereY(), 3);
  EXPECT_EQ(crt.Screen().At(1, 4).ch, ' ');  // below the window untouched
}

TEST_F(CrtFixture, ColoursBlinkAndBackground) {
  crt.TextColor(15);
  crt.TextBackground(1);
  EXPECT_EQ(crt.TextAttr(), 0x1F);
  // 16 becomes the blink bit: 0x80 + background 0x10 + foreground 0x0E = 0x9E.
  crt.TextColor(16 + 14);
  EXPECT_EQ(crt.TextAttr(), 0x9E);
  crt.TextBackground(9);  // low three bits only
  EXPECT_EQ(crt.TextAttr(), 0x9E);
}

TEST_F(CrtFixture, CodeZeroIsABlankCellAndDataShowsControlBytesAsGlyphs) {
  crt.Write("A");
  crt.TextBackground(4);
  crt.WriteChar(0);
  EXPECT_EQ(crt.Screen().At(2, 1), (Cell{' ', 0x47}));
  // The length is 4, so BEL lands in a cell and must not ring.
  crt.WriteData(std::string("\r\n\a\b", 4));
  EXPECT_EQ(Row(1, 3, 6), std::string("\r\n\a\b", 4));
  EXPECT_EQ(crt.BellCount(), 0);
}

TEST_F(CrtFixture, ScriptEndingCountsAsHangUp) {
  keys.Type("k");
  EXPECT_EQ(crt.ReadKey(), 'k');
  try {
    crt.ReadKey();
    FAIL();
  } catch (const HaltSignal& h) {
    EXPECT_EQ(h.code, 1);
  }
}
