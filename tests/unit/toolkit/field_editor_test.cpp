/*
 * Runs the one-line text and digit editors on scripted keys and checks the value, cells, colours
 * and cursor they leave. With start column S and limit L the bar takes L + 2 cells: a leading
 * blank, the text from S + 1, and one more cell so the cursor can stand after a full text. Enter
 * ends an edit; a script without it runs dry, and the HaltSignal that follows freezes the screen
 * as it was while waiting. Keys therefore have to be queued before the editor is called.
 */
#include "toolkit/field_editor.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "platform/pc/halt.h"
#include "support/screen_on_keys.h"
#include "toolkit/colour_roles.h"

using namespace dialdex::platform;
using dialdex::test_support::ScriptedKeys;
using namespace dialdex::toolkit;

namespace {

// Keys as a test writes them: a negative number is an extended key with that scan code.
constexpr int kHome = -scan::kHome, kEnd = -scan::kEnd, kLeft = -scan::kLeft, kRight = -scan::kRight,
              kIns = -scan::kIns, kDel = -scan::kDel, kUp = -scan::kUp;
// These keys arrive as ordinary bytes, so they stay positive and are typed as characters.
constexpr int kBackspace = 8, kEnter = 13, kEscape = 27, kTab = 9;

// The sign alone decides how a key is sent. A high byte such as 0xE9 is positive as an int and is
// narrowed only when typed, so it is not mistaken for an extended key.
void TypeKeys(ScriptedKeys& keys, const std::vector<int>& script) {
  for (int k : script) {
    if (k < 0) {
      keys.TypeExtended(static_cast<std::uint8_t>(-k));
    } else {
      keys.Type(std::string(1, static_cast<char>(k)));
    }
  }
}

// Meant for ASCII: where char is signed, a byte from 0x80 up would turn negative here and be typed
// as an extended key. The tables write such bytes as numbers instead.
std::vector<int> Text(std::string_view s) { return {s.begin(), s.end()}; }
// Lets a script mix typed text with named keys; the left list is taken by value, so neither
// argument changes.
std::vector<int> operator+(std::vector<int> a, const std::vector<int>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

struct FieldEditor : ::testing::Test, dialdex::test_support::ScreenOnKeys {
  // Both ends are included: 9 to 17 gives nine cells.
  std::string Cells(int row, int from, int to) const { return Row(row, from, to); }
  // Runs an edit whose script may leave out Enter: then the edit is still
  // waiting when the keys run out, and the screen shows it mid-edit.
  std::optional<std::string> Edit(bool digits, int maxLength, std::string_view initial, const std::vector<int>& script,
                                  int column = 10, int row = 5, int fg = 15, int bg = 1) {
    TypeKeys(keys, script);
    std::string value = "untouched";
    try {
      if (digits) {
        EditDigits(crt, maxLength, value, initial, FieldStyle{fg, bg}, column, row);
      } else {
        EditText(crt, maxLength, value, initial, FieldStyle{fg, bg}, column, row);
      }
    } catch (const HaltSignal&) {
      // The value is written when Enter ends the edit, so one that is cut short must leave the
      // caller's string as it was.
      EXPECT_EQ(value, "untouched");
      return std::nullopt;
    }
    return value;
  }
};

TEST_F(FieldEditor, KeysInInsertAndOverwriteMode) {
  // An edit starts in insert mode with the cursor after the text. A full field refuses letters in
  // overwrite mode too, although the length would not grow. With limit 3 and ABCDE, Backspace
  // gives ABCD and x is refused; the next Backspace gives ABC, and y is refused because three
  // characters already fill the field.
  const struct {
    const char* name;
    bool digits;
    int maxLength;
    const char* initial;
    std::vector<int> keys;  // Enter is added
    const char* value;
  } cases[] = {
      {"Enter at once upper-cases the start", false, 10, "MixEd 1a", {}, "MIXED 1A"},
      {"empty start, Enter at once", false, 10, "", {}, ""},
      {"typed letters are upper-cased", false, 10, "", Text("abc"), "ABC"},
      {"insert in the middle", false, 10, "ACD", {kHome, kRight, 'b'}, "ABCD"},
      {"insert at the start", false, 10, "BC", {kHome, 'a'}, "ABC"},
      {"overwrite in the middle", false, 10, "ABCD", {kIns, kHome, 'x', 'y'}, "XYCD"},
      {"overwrite appends at the end", false, 10, "AB", {kIns, 'c'}, "ABC"},
      {"Ins twice is insert again", false, 10, "AC", {kIns, kIns, kLeft, 'b'}, "ABC"},
      {"typing stops at the limit", false, 3, "AB", Text("cde"), "ABC"},
      {"a full field takes nothing in insert mode", false, 3, "ABC", {kHome, 'x'}, "ABC"},
      {"a full field takes nothing in overwrite mode", false, 3, "ABC", {kIns, kHome, 'x'}, "ABC"},
      {"Backspace makes room in a full field", false, 3, "ABC", {kBackspace, 'x'}, "ABX"},
      {"Del makes room in a full field", false, 3, "ABC", {kHome, kDel, 'x'}, "XBC"},
      {"Backspace in the middle", false, 10, "ABC", {kLeft, kBackspace}, "AC"},
      {"Backspace at the start", false, 10, "AB", {kHome, kBackspace}, "AB"},
      {"Del in the middle", false, 10, "ABC", {kHome, kRight, kDel}, "AC"},
      {"Del at the end", false, 10, "ABC", {kDel}, "ABC"},
      {"Left at the start", false, 10, "AB", {kHome, kLeft, 'x'}, "XAB"},
      {"Right at the end", false, 10, "AB", {kRight, 'c'}, "ABC"},
      {"Home then End", false, 10, "AB", {kHome, kEnd, 'c'}, "ABC"},
      {"Escape, Tab, Up and high bytes are ignored", false, 10, "AB", {kEscape, kTab, kUp, 0x7F, 0x80, 0xE9, 0xFF},
       "AB"},
      {"all printable ASCII", false, 10, "", Text(" ~!{"), " ~!{"},
      {"digits take blanks and digits only", true, 10, "", Text("1a+-2 3.,Z "), "12 3 "},
      {"digits ignore high bytes", true, 10, "7", {0xB1, '8'}, "78"},
      {"a start longer than the limit is kept", false, 3, "abcde", {}, "ABCDE"},
      {"a long start takes nothing", false, 3, "ABCDE", Text("x"), "ABCDE"},
      {"a long start can be shortened, not lengthened", false, 3, "ABCDE", {kBackspace, 'x', kBackspace, 'y'},
       "ABC"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ScriptedKeys script;
    Crt screen{script, nullptr, CrtOptions{[](int) {}}};
    TypeKeys(script, c.keys + std::vector<int>{kEnter});
    std::string value;
    if (c.digits) {
      // In the high-byte case 0xB1 is the digit 1 with its top bit set, so a filter that dropped
      // that bit would let it in.
      EditDigits(screen, c.maxLength, value, c.initial, FieldStyle{15, 1}, 10, 5);
    } else {
      EditText(screen, c.maxLength, value, c.initial, FieldStyle{15, 1}, 10, 5);
    }
    EXPECT_EQ(value, c.value);
    EXPECT_TRUE(script.Empty());
    // The bar shows the text, blanks after it (redraws leave nothing behind).
    std::string shown;
    // The text starts at 11, past the leading blank in column 10. For a start longer than the
    // limit just the first maxLength characters are compared here;
    // LongStartIsShownWholeWithoutFillerBlanks looks at the cells beyond.
    for (int col = 11; col < 11 + c.maxLength; ++col) shown += static_cast<char>(screen.Screen().At(col, 5).ch);
    std::string expected = std::string(c.value).substr(0, static_cast<std::size_t>(c.maxLength));
    expected.resize(static_cast<std::size_t>(c.maxLength), ' ');
    EXPECT_EQ(shown, expected);
  }
}

TEST_F(FieldEditor, CursorFollowsTheEditingKeys) {
  // The leading blank stands at offset 0, so ABC fills 1 to 3 and the cursor first waits at 4. In
  // the case of Left and Backspace it goes to 3, B is removed, and it ends at 2.
  const struct {
    const char* name;
    std::vector<int> keys;  // no Enter: the edit is seen while it waits
    int offset;             // cursor column minus the start column
  } cases[] = {
      {"after the start text", {}, 4},
      {"Home", {kHome}, 1},
      {"Home, Left", {kHome, kLeft}, 1},
      {"End", {kHome, kEnd}, 4},
      {"Left", {kLeft}, 3},
      {"Right at the end", {kRight}, 4},
      {"Left, Right", {kLeft, kLeft, kRight}, 3},
      {"Backspace", {kBackspace}, 3},
      {"Backspace in the middle", {kLeft, kBackspace}, 2},
      {"Del", {kHome, kDel}, 1},
      {"typed at the end", Text("d"), 5},
      {"inserted in the middle", {kHome, 'x'}, 2},
      {"overwritten in the middle", {kIns, kHome, 'x'}, 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ScriptedKeys script;
    Crt screen{script, nullptr, CrtOptions{[](int) {}}};
    TypeKeys(script, c.keys);
    std::string value;
    // Without Enter the edit can end only by running out of keys; returning normally would mean
    // that some other key had finished it.
    EXPECT_THROW(EditText(screen, 10, value, "ABC", FieldStyle{15, 1}, 20, 7), HaltSignal);
    EXPECT_EQ(screen.CursorColumn(), 20 + c.offset);
    EXPECT_EQ(screen.CursorRow(), 7);
  }
}

TEST_F(FieldEditor, EmptyStartDrawsABlankBarWithTheCursorAfterTheLeadingBlank) {
  // Dots in grey mark the cells the editor has not touched, which makes both edges of the bar
  // visible.
  for (int c = 1; c <= 80; ++c) crt.PokeCell(c, 5, '.', 0x07);
  EXPECT_FALSE(Edit(false, 5, "", {}, 10, 5, 14, 4).has_value());
  EXPECT_EQ(Cells(5, 9, 17), ".       .");  // L + 2 blanks from column 10 to 16
  // The attribute is the background times 16 plus the colour: 4 * 16 + 14 = 0x4E.
  for (int c = 10; c <= 16; ++c) EXPECT_EQ(crt.Screen().At(c, 5).attr, 0x4E) << c;
  EXPECT_EQ(crt.Screen().At(17, 5).attr, 0x07);
  EXPECT_EQ(crt.CursorColumn(), 11);
}

TEST_F(FieldEditor, LongStartIsShownWholeWithoutFillerBlanks) {
  for (int c = 1; c <= 80; ++c) crt.PokeCell(c, 5, '.', 0x07);
  EXPECT_FALSE(Edit(false, 3, "abcde", {}).has_value());
  // Limit 3 would give a bar from 10 to 14, but the five letters run on to 15. The dot at 16 shows
  // that no blank follows them, though the cursor waits there.
  EXPECT_EQ(Cells(5, 9, 17), ". ABCDE..");
  EXPECT_EQ(crt.CursorColumn(), 16);
}

TEST_F(FieldEditor, StoredBytesAreDrawnAsGlyphs) {
  // The bell byte is refused as a typed key, while the carriage return and line feed in the
  // starting text are kept as characters. Home and Del take off the A and leave three bytes.
  EXPECT_EQ(Edit(false, 10, std::string("A\rB\n", 4), Text("\a") + std::vector<int>{kHome, kDel, kEnter}),
            std::string("\rB\n", 3));
  EXPECT_EQ(Cells(5, 11, 14), std::string("\rB\n ", 4));
  EXPECT_EQ(crt.BellCount(), 0);
}

TEST_F(FieldEditor, InsSwitchesTheDrawingColoursToWhiteOnBlue) {
  // Yellow on red at first; after Ins every cell drawn is 15 on 1.
  EXPECT_EQ(Edit(false, 6, "AB", {'c', kIns, 'd', kHome, kDel, kEnter}, 10, 5, 14, 4), "BCD");
  // The text goes from ABC to ABCD and, after Del, to BCD: the redraw covers columns 11 to 13, and
  // the blank at 14 wipes the old D.
  EXPECT_EQ(crt.Screen().At(13, 5).attr, dialdex::toolkit::kTypingField.Attribute());  // redrawn by Del after Ins
  EXPECT_EQ(crt.Screen().At(14, 5).attr, dialdex::toolkit::kTypingField.Attribute());  // the blank written after the text
  EXPECT_EQ(crt.Screen().At(15, 5).attr, 0x4E);  // untouched since the start
  EXPECT_EQ(crt.Screen().At(10, 5).attr, 0x4E);
  EXPECT_EQ(crt.TextAttr(), 0x0F);  // the colour stays 15 on the black background
}

TEST_F(FieldEditor, EnterClearsTheCellAfterTheBarAndLeavesTheCursorBeyondIt) {
  for (int c = 1; c <= 80; ++c) crt.PokeCell(c, 5, '.', 0x07);
  // S = 10, L = 5: the bar is columns 10 to 16.
  EXPECT_EQ(Edit(false, 5, "ab", Text("c") + std::vector<int>{kEnter}, 10, 5, 14, 1), "ABC");
  // The bar ends at S + L + 1 = 16, the cell cleared is 17, and the dot at 18 shows that nothing
  // is written under the final cursor.
  EXPECT_EQ(Cells(5, 9, 19), ". ABC    ..");
  for (int c = 10; c <= 16; ++c) EXPECT_EQ(crt.Screen().At(c, 5).attr, 0x1E) << c;
  EXPECT_EQ(crt.Screen().At(17, 5), (Cell{' ', 0x0E}));  // blank on black, text colour kept
  EXPECT_EQ(crt.Screen().At(18, 5), (Cell{'.', 0x07}));
  EXPECT_EQ(crt.CursorColumn(), 18);
  EXPECT_EQ(crt.CursorRow(), 5);
  EXPECT_EQ(crt.TextAttr(), 0x0E);
}

TEST_F(FieldEditor, PlacesFollowTheWindow) {
  // The window begins at screen row 3, so its row 20 is screen row 22, which is how Cells and
  // CursorRow count. With S = 30 and L = 3 the cursor ends at 30 + 3 + 3 = 36.
  crt.Window(1, 3, 80, 24);
  EXPECT_EQ(Edit(true, 3, "", Text("12") + std::vector<int>{kEnter}, 30, 20), "12");
  EXPECT_EQ(Cells(22, 30, 34), " 12  ");
  EXPECT_EQ(crt.CursorRow(), 22);
  EXPECT_EQ(crt.CursorColumn(), 36);
}

TEST_F(FieldEditor, ValueMayBeTheStartingText) {
  std::string text = "abc";
  TypeKeys(keys, {kHome, 'x', kEnter});
  // The same string is the output and the source of the starting view, so the editor has to take
  // its copy before it changes the value.
  EditText(crt, 10, text, text, FieldStyle{15, 1}, 1, 1);
  EXPECT_EQ(text, "XABC");
}

// A keyboard that counts how it is asked: a wait for a key must block, not poll.
class CountingKeys : public KeySource {
 public:
  explicit CountingKeys(std::string_view bytes) : script_(bytes) {}
  // A timeout of 0 or more is a look that finds nothing and is counted; a negative one is a real
  // wait and gets the next byte. An editor that only polled would never see a key, so the limit on
  // polls ends the test instead of letting it hang.
  std::optional<std::uint8_t> NextByte(int timeoutMs) override {
    if (timeoutMs >= 0) {
      ++polls_;
      if (polls_ > 1000) Halt(3);  // a polling loop: stop it
      return std::nullopt;  // nothing typed yet
    }
    // Waiting again after the last byte stops the run here, before the index can pass the end of
    // the script.
    if (next_ >= script_.size()) Halt(1);
    return static_cast<std::uint8_t>(script_[next_++]);
  }
  int polls() const { return polls_; }

 private:
  std::string script_;
  std::size_t next_ = 0;
  int polls_ = 0;
};

TEST(FieldEditorWaiting, WaitsForEachKeyWithoutPolling) {
  CountingKeys slow("ab\r");
  Crt screen{slow, nullptr, CrtOptions{[](int) {}}};
  std::string value;
  EditText(screen, 10, value, "", FieldStyle{15, 1}, 1, 1);
  EXPECT_EQ(value, "AB");
  EXPECT_LE(slow.polls(), 3);  // at most one look per key before blocking
}

}  // namespace
