/*
 * Checks the renderer's output by feeding it to terminals that interpret it independently and
 * comparing their pictures with the Crt's screen. TwoTerminals receives each state, renders it in
 * both charsets, and passes the bytes to a libvterm emulator and to strict BBS models. Random
 * sessions run this way for several capability sets and both treatments of LF. The fixture tests
 * then render by hand and pin exact bytes, because each result depends on the cursor and colours
 * left by the render before it. The last test checks the character tables on their own.
 */
#include "platform/terminal/renderer.h"

#include <gtest/gtest.h>
#include <vterm.h>

#include <cctype>

#include <algorithm>
#include <memory>
#include <random>
#include <string>
#include <tuple>
#include <vector>

#include "platform/terminal/charset.h"
#include "platform/terminal/crt.h"
#include "support/bbs_terminal_model.h"
#include "support/scripted_keys.h"

using namespace dialdex::platform;
using dialdex::test_support::ScriptedKeys;

namespace {

// ANSI has red in bit 0 and blue in bit 2, and the PC has them the other way round, so the two
// bits swap and green stays. ANSI 1 (red) becomes 4, and ANSI 3 (yellow) becomes 4 + 2 = 6.
int PcFromAnsi(int ansi) { return ((ansi & 1) << 2) | (ansi & 2) | ((ansi & 4) >> 2); }
// Byte 0 and the space look the same on screen, so either may be shown as a space.
bool Blank(std::uint8_t ch) { return ch == ' ' || ch == 0; }

// Decodes UTF-8 sequences of one to three bytes, which is as far as the glyphs here go; the text
// must not be empty. For E2 94 82 the parts are 0x2000, 0x500 and 2, giving U+2502. Going through
// unsigned char keeps bytes from 0x80 up from turning negative.
char32_t FirstCodePoint(std::string_view s) {
  auto b = [&](std::size_t i) { return static_cast<char32_t>(static_cast<unsigned char>(s[i])); };
  if (b(0) < 0x80) return b(0);
  if ((b(0) & 0xE0) == 0xC0) return ((b(0) & 0x1F) << 6) | (b(1) & 0x3F);
  return ((b(0) & 0x0F) << 12) | ((b(1) & 0x3F) << 6) | (b(2) & 0x3F);
}

// What a terminal shows in one cell, in the model's terms.
struct Shown {
  char32_t glyph;
  int fg;  // PC colour 0-15
  int bg;  // 0-7
  bool blink;
};

// The caller's side as a Linux terminal emulator sees it.
class Emulator {
 public:
  Emulator() : vt_(vterm_new(kScreenRows, kScreenColumns), vterm_free) {
    vterm_set_utf8(vt_.get(), 1);
    screen_ = vterm_obtain_screen(vt_.get());
    // libvterm wants the screen reset before its first use, and the 1 asks for a hard reset.
    vterm_screen_reset(screen_, 1);
  }
  void Feed(std::string_view bytes) { vterm_input_write(vt_.get(), bytes.data(), bytes.size()); }
  // Takes 1-based positions, column first, as the model does, while libvterm counts from 0 and
  // takes the row first.
  Shown At(int column, int row) const {
    VTermScreenCell cell{};
    vterm_screen_get_cell(screen_, VTermPos{row - 1, column - 1}, &cell);
    // A colour that is not a palette index is the terminal's default, read here as light grey on
    // black.
    int fgIndex = VTERM_COLOR_IS_INDEXED(&cell.fg) ? cell.fg.indexed.idx : 7;
    int bgIndex = VTERM_COLOR_IS_INDEXED(&cell.bg) ? cell.bg.indexed.idx : 0;
    // Bright may arrive as a palette index from 8 up or as bold on a base colour, and both set bit
    // 3. SGR 1;33 is index 3 with bold: PC 6 plus 8 is 14.
    int fg = PcFromAnsi(fgIndex & 7) | ((fgIndex >= 8 || cell.attrs.bold) ? 8 : 0);
    return Shown{cell.chars[0] == 0 ? U' ' : cell.chars[0], fg, PcFromAnsi(bgIndex & 7), cell.attrs.blink != 0};
  }
  std::pair<int, int> Cursor() const {
    VTermPos pos{};
    vterm_state_get_cursorpos(vterm_obtain_state(vt_.get()), &pos);
    return {pos.col + 1, pos.row + 1};
  }

 private:
  std::unique_ptr<VTerm, void (*)(VTerm*)> vt_;
  // Belongs to vt_ and is released with it, so it must not be freed separately.
  VTermScreen* screen_;
};

// Compares what the emulator shows with the model: glyph, colours and blink;
// a blank cell shows only its background.
std::string Mismatches(const ScreenGrid& model, const Emulator& emulator, int cursorColumn, int cursorRow) {
  std::string out;
  int listed = 0;
  for (int r = 1; r <= kScreenRows; ++r) {
    for (int c = 1; c <= kScreenColumns; ++c) {
      const Cell& want = model.At(c, r);
      Shown got = emulator.At(c, r);
      // An attribute holds the foreground in bits 0-3, the background in bits 4-6 and blink in bit
      // 7. 0x9E is foreground 14 on background 1, blinking.
      bool ok = got.bg == ((want.attr >> 4) & 7);
      if (!Blank(want.ch)) {
        ok = ok && got.fg == (want.attr & 0x0F) && got.blink == ((want.attr & 0x80) != 0) &&
             got.glyph == FirstCodePoint(Cp437Glyph(want.ch));
      } else {
        ok = ok && got.glyph == U' ';
      }
      // The counter moves only for wrong cells, so a badly broken screen still reports no more
      // than five of them.
      if (!ok && listed++ < 5) {
        out += "cell " + std::to_string(c) + "," + std::to_string(r) + " wants ch " + std::to_string(want.ch) +
               " attr " + std::to_string(want.attr) + ", shows U+" + std::to_string(got.glyph) + " fg " +
               std::to_string(got.fg) + " bg " + std::to_string(got.bg) + " blink " + std::to_string(got.blink) + "\n";
      }
    }
  }
  if (emulator.Cursor() != std::make_pair(cursorColumn, cursorRow)) {
    out += "cursor at " + std::to_string(emulator.Cursor().first) + "," + std::to_string(emulator.Cursor().second) +
           ", wants " + std::to_string(cursorColumn) + "," + std::to_string(cursorRow) + "\n";
  }
  return out;
}

using LineFeed = dialdex::test_support::BbsTerminalModel::LineFeed;

// What a host that turns every LF into CR LF hands on.
std::string CrBeforeEveryLf(std::string_view bytes) {
  std::string out;
  for (char c : bytes) {
    // A CR already in front of the LF is kept, so CR LF becomes CR CR LF, which leaves the cursor
    // in the same place.
    if (c == '\n') out += '\r';
    out += c;
  }
  return out;
}

// Renders every flush of a Crt into a Linux terminal emulator and into the
// strict BBS terminal on either charset, all behind a line that does
// `lineFeed` to a bare LF.
class TwoTerminals : public OutputSink {
 public:
  explicit TwoTerminals(TerminalCaps caps = {}, LineFeed lineFeed = LineFeed::kKeepsColumn)
      : utf8Renderer(Charset::kUtf8, caps), cp437Renderer(Charset::kCp437, caps), utf8Bbs(Charset::kUtf8, caps, lineFeed),
        bbs(Charset::kCp437, caps, lineFeed), lineFeed_(lineFeed) {}
  // Both renderers get the same state, and each keeps its own idea of what its terminal shows.
  // They must therefore see every Present and Invalidate together.
  void Present(const ScreenState& state) override {
    std::string utf8 = utf8Renderer.Render(state);
    std::string cp437 = cp437Renderer.Render(state);
    // The BBS models were told at construction what the line does to LF. The emulator was not, so
    // its bytes are changed here instead.
    emulator.Feed(lineFeed_ == LineFeed::kCarriageReturnToo ? CrBeforeEveryLf(utf8) : utf8);
    utf8Bbs.Feed(utf8);
    bbs.Feed(cp437);
    wire += cp437;
    bytes += utf8.size();
  }
  // Makes the renderers forget the screen and then really spoils it on all three terminals, with
  // odd colours, blink and a moved cursor. A repaint that trusted any of the old state would show
  // up as a difference.
  void Invalidate() override {
    utf8Renderer.Invalidate();
    cp437Renderer.Invalidate();
    // Whatever a child program left there: the repaint must not rely on it.
    emulator.Feed("\x1b[1;44mleft over\r\n by a child \x1b[5;31m program");
    utf8Bbs.FeedForeign("\x1b[12;1H\x1b[1;44mleft over by a child \x1b[5;31m program");
    bbs.FeedForeign("\x1b[12;1H\x1b[1;44mleft over by a child \x1b[5;31m program");
  }

  Renderer utf8Renderer;
  Renderer cp437Renderer;
  Emulator emulator;
  dialdex::test_support::BbsTerminalModel utf8Bbs;
  dialdex::test_support::BbsTerminalModel bbs;
  std::size_t bytes = 0;
  std::string wire;  // all the CP437 output

 private:
  LineFeed lineFeed_;
};

// Returns an empty string when all three terminals agree with the Crt and the BBS models report no
// fault. The Crt must be flushed first, or changes not yet sent would count as differences.
std::string CheckBoth(TwoTerminals& t, const Crt& crt) {
  const ScreenState state{crt.Screen(), crt.CursorColumn(), crt.CursorRow()};
  std::string out;
  auto add = [&](const char* who, const std::string& what) {
    if (!what.empty()) out += std::string(who) + ":\n" + what;
  };
  add("emulator", Mismatches(crt.Screen(), t.emulator, crt.CursorColumn(), crt.CursorRow()));
  add("BBS terminal on CP437", t.bbs.FaultText() + t.bbs.Differences(state));
  add("BBS terminal on UTF-8", t.utf8Bbs.FaultText() + t.utf8Bbs.Differences(state));
  return out;
}

// Lengths up to 130 make some texts run past an 80-column row. With controls on, 8% of the
// characters are BEL, BS, LF or CR; about a quarter are arbitrary bytes, and the rest are spaces
// and printable ASCII. Arbitrary bytes can be control codes even with controls off.
std::string RandomText(std::mt19937& rng, bool controls) {
  std::uniform_int_distribution<int> length(1, 130), pick(0, 99), any(0, 255), printable(0x20, 0x7E);
  std::string s;
  int n = length(rng);
  for (int i = 0; i < n; ++i) {
    int k = pick(rng);
    if (controls && k < 8) {
      static constexpr char kControls[] = {7, 8, 10, 13};
      s += kControls[k % 4];
    } else if (k < 30) {
      s += static_cast<char>(any(rng));
    } else if (k < 40) {
      s += ' ';
    } else {
      s += static_cast<char>(printable(rng));
    }
  }
  return s;
}

// Performs one weighted random action on the Crt. The column and row ranges run to 82 and 26, so
// GotoXY is also given positions outside the screen.
void RandomStep(std::mt19937& rng, Crt& crt) {
  std::uniform_int_distribution<int> op(0, 99), col(1, 82), row(1, 26), colour(0, 31), bg(0, 7), byte(0, 255);
  int k = op(rng);
  if (k < 6) {
    int l = col(rng) % 80 + 1, t = row(rng) % 25 + 1;
    // Right and bottom start from left and top and are capped at the screen's edge, so the window
    // is never inverted. With l = 70 and a further 20 drawn, r is 80.
    int r = std::min(80, l + col(rng) % 80), b = std::min(25, t + row(rng) % 25);
    crt.Window(l, t, r, b);
  } else if (k < 9) {
    crt.Window(1, 1, 80, k == 6 ? 24 : 25);
  } else if (k < 20) {
    crt.GotoXY(col(rng), row(rng));
  } else if (k < 30) {
    crt.TextColor(colour(rng));
  } else if (k < 36) {
    crt.TextBackground(bg(rng));
  } else if (k < 50) {
    crt.Write(RandomText(rng, true));
  } else if (k < 58) {
    crt.WriteData(RandomText(rng, false));
  } else if (k < 61) {
    crt.ClrScr();
  } else if (k < 67) {
    crt.ClrEol();
  } else if (k < 75) {
    // The corner cases of a BBS terminal: the last column and the last row.
    crt.Window(1, 1, 80, 25);
    // Starts in columns 78 to 80, on the bottom row about half the time. One to three characters
    // follow, so some writes end exactly at the edge and others run over it.
    crt.GotoXY(78 + op(rng) % 3, op(rng) % 2 ? 25 : row(rng) % 25 + 1);
    crt.WriteData(std::string(static_cast<std::size_t>(1 + op(rng) % 3), static_cast<char>(byte(rng) % 2 ? 'X' : byte(rng))));
  } else if (k < 80) {
    crt.PokeCell(op(rng) % 3 ? 80 : col(rng) % 80 + 1, op(rng) % 2 ? 25 : row(rng) % 25 + 1,
                 static_cast<std::uint8_t>(byte(rng)), static_cast<std::uint8_t>(byte(rng)));
  } else if (k < 82) {
    crt.InvalidateTerminal();
  } else {
    crt.Flush();
  }
}

// The finals of the CSI sequences in `wire`, one a sequence.
std::string CsiFinals(const std::string& wire) {
  std::string finals;
  for (std::size_t i = wire.find('\x1b'); i != std::string::npos; i = wire.find('\x1b', i + 1)) {
    // Skips ESC and the bracket, then the parameters, to land on the final letter: ESC[10;40H
    // gives H. A sequence cut off at the end adds nothing.
    std::size_t end = wire.find_first_not_of("0123456789;", i + 2);
    if (end != std::string::npos) finals += wire[end];
  }
  return finals;
}

// Random sessions on every set of sequences a terminal may say it has: the
// moves of every BBS terminal, and REP, CHA, VPA and BS where they were offered.
struct CapsCase {
  const char* name;
  TerminalCaps caps;
  unsigned seeds;
  const char* finals;  // each must have been used
};

// Each set of sequences behind a line that leaves LF alone and behind one
// that turns it into CR LF: the pictures must not depend on which.
class RendererTerminalsWith : public ::testing::TestWithParam<std::tuple<CapsCase, LineFeed>> {};

TEST_P(RendererTerminalsWith, RandomConsoleSessionsShowTheModelExactly) {
  const CapsCase& with = std::get<0>(GetParam());
  const LineFeed lineFeed = std::get<1>(GetParam());
  std::size_t totalBytes = 0;
  std::string wire;
  for (unsigned seed = 1; seed <= with.seeds; ++seed) {
    // The generator depends on the seed alone, so the seed and step in a failure message identify
    // the failing session.
    std::mt19937 rng(seed);
    TwoTerminals terminals(with.caps, lineFeed);
    ScriptedKeys keys;
    Crt crt{keys, &terminals, CrtOptions{[](int) {}}};
    for (int step = 0; step < 60; ++step) {
      RandomStep(rng, crt);
      // Compares after steps 6, 13 and so on up to 55, and after the last one. Several changes
      // thus pile up between checks, besides the flushes RandomStep makes itself.
      if (step % 7 == 6 || step == 59) {
        crt.Flush();
        std::string faults = CheckBoth(terminals, crt);
        ASSERT_TRUE(faults.empty()) << with.name << " seed " << seed << " step " << step << "\n" << faults;
      }
    }
    totalBytes += terminals.bytes;
    // Collected over all seeds, because a single short session need not use every sequence.
    wire += terminals.wire;
  }
  EXPECT_GT(totalBytes, 0u);
  const std::string finals = CsiFinals(wire);
  for (char used : std::string(with.finals)) EXPECT_NE(finals.find(used), std::string::npos) << "CSI " << used;
  // REP, CHA and VPA end in b, G and d. A set that does not list one of them must never produce
  // it.
  for (char unused : std::string("bGd")) {
    if (std::string(with.finals).find(unused) == std::string::npos) {
      EXPECT_EQ(finals.find(unused), std::string::npos) << "CSI " << unused;
    }
  }
  EXPECT_NE(wire.find('\r'), std::string::npos);
  EXPECT_NE(wire.find('\n'), std::string::npos);
  // BS is a plain byte and not a CSI sequence, so it needs its own check, which works both ways:
  // present when offered, absent otherwise.
  EXPECT_EQ(wire.find('\b') != std::string::npos, with.caps.bs) << "BS only where the terminal has it";
}

// Five capability sets times two line behaviours give ten runs. The BS set does not demand D,
// since steps to the left can go by BS there.
INSTANTIATE_TEST_SUITE_P(Caps, RendererTerminalsWith,
                         ::testing::Combine(::testing::Values(CapsCase{"none", {}, 300, "HABCD"},
                                                              CapsCase{"REP", {.rep = true}, 150, "HABCDb"},
                                                              CapsCase{"CHA and VPA", {.vpa = true, .cha = true}, 150,
                                                                       "HABCGd"},
                                                              CapsCase{"BS", {.bs = true}, 150, "HABC"},
                                                              CapsCase{"CTerm", {true, true, true, true, true, true},
                                                                       150, "HABCDbGd"}),
                                            ::testing::Values(LineFeed::kKeepsColumn, LineFeed::kCarriageReturnToo)),
                         [](const auto& param) {
                           // GoogleTest accepts no spaces in these names, so "CHA and VPA" becomes
                           // CHAandVPA. The suffix keeps the two line behaviours apart.
                           std::string name;
                           for (char c : std::string(std::get<0>(param.param).name)) {
                             if (std::isalnum(static_cast<unsigned char>(c))) name += c;
                           }
                           return name + (std::get<1>(param.param) == LineFeed::kKeepsColumn ? "LfKeepsColumn"
                                                                                               : "LfIsCrLf");
                         });

struct RendererFixture : ::testing::Test {
  ScriptedKeys keys;
  // Has no output sink, so nothing is rendered until a test calls Render.
  Crt crt{keys, nullptr, CrtOptions{[](int) {}}};
  Renderer renderer{Charset::kCp437};
  dialdex::test_support::BbsTerminalModel bbs;
  ScreenState State() const { return ScreenState{crt.Screen(), crt.CursorColumn(), crt.CursorRow()}; }
  // Returns the bytes for exact comparison and also feeds them to the model. The model thus
  // follows the whole session, and its faults and differences cover every render so far.
  std::string Render() {
    std::string bytes = renderer.Render(State());
    bbs.Feed(bytes);
    return bytes;
  }
};

TEST_F(RendererFixture, SendsOnlyTheDifference) {
  crt.Write("Hello");
  std::string first = Render();
  // rfind with position 0 matches only at the start, so this is a prefix test.
  EXPECT_EQ(first.rfind("\x1b[0;37;40m\x1b[2J\x1b[H", 0), 0u) << "the terminal's content is unknown at first";
  EXPECT_EQ(Render(), "") << "nothing changed, nothing sent";

  // After "Hello" the cursor stands in column 6, so column 2 is four steps to the left.
  crt.GotoXY(2, 1);
  crt.Write("a");
  EXPECT_EQ(Render(), "\x1b[4Da");  // back from behind "Hello"; the cursor is then behind the new glyph

  crt.GotoXY(40, 10);
  crt.TextColor(14);
  crt.TextBackground(1);
  crt.Write("X");
  // Colour 14 is 8 + 6, sent as bold and 33 because PC 6 is ANSI 3. Background 1 is ANSI 4, hence
  // 44.
  EXPECT_EQ(Render(), "\x1b[10;40H\x1b[1;33;44mX");

  crt.TextColor(4);
  crt.Write("Y");  // bright goes off only by a reset, then the rest is sent again
  // No move is sent, because the cursor already stands behind the X. The reset also drops the
  // background, so 44 has to be repeated.
  EXPECT_EQ(Render(), "\x1b[0;31;44mY");

  renderer.Invalidate();
  EXPECT_NE(Render().find("\x1b[2J\x1b[H"), std::string::npos) << "after Invalidate the repaint is full";
  EXPECT_EQ(bbs.FaultText(), "");
}

TEST_F(RendererFixture, BlankTailsGoByEraseToEndOfLine) {
  crt.TextBackground(1);
  crt.ClrScr();
  Render();
  crt.TextBackground(0);
  crt.GotoXY(10, 5);
  crt.ClrEol();
  // The 71 cells from column 10 to the end go as one erase. The erase fills with the current
  // background, so black must be set before it, and the foreground need not be sent at all.
  EXPECT_EQ(Render(), "\x1b[5;10H\x1b[40m\x1b[K");  // ClrEol leaves the cursor there
}

TEST_F(RendererFixture, AFullScreenOfGlyphsNeverScrollsABbsTerminal) {
  crt.Window(1, 1, 80, 25);
  // The glyphs run from 0x22 to 0x89, so no cell is blank and neighbours in a row always differ.
  // Neither erasing nor repeating can stand in for writing the cells.
  for (int r = 1; r <= 25; ++r)
    for (int c = 1; c <= 80; ++c)
      crt.PokeCell(c, r, static_cast<std::uint8_t>(0x20 + (c + r) % 200), static_cast<std::uint8_t>(0x1E + r));
  std::string bytes = Render();
  EXPECT_EQ(bbs.Scrolls(), 0);
  EXPECT_EQ(bbs.FaultText(), "");
  // The last cell must still show its glyph, so leaving it out to avoid the scroll would fail
  // here.
  EXPECT_EQ(bbs.Differences(State()), "");
  // Every cell of column 80 is followed by a new position before anything else is written.
  EXPECT_EQ(bytes.find("\x1b[25;80H"), std::string::npos) << "the last cell is never reached by writing";
}

TEST_F(RendererFixture, StoredControlBytesReachTheWireAsVisibleGlyphs) {
  std::string all;
  for (int b = 0; b < 256; ++b) all += static_cast<char>(b);
  crt.WriteData(all);
  std::string bytes = Render();
  EXPECT_EQ(bbs.FaultText(), "");
  std::string plain;  // the wire without its escape sequences
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    // The inner loop stops on the sequence's final letter, and the outer loop's step then passes
    // it, so no part of a sequence lands in the plain text.
    if (bytes[i] == 0x1B) {
      while (i < bytes.size() && !std::isalpha(static_cast<unsigned char>(bytes[i])) && bytes[i] != '@') ++i;
      continue;
    }
    plain += bytes[i];
  }
  for (char c : plain) {
    auto b = static_cast<std::uint8_t>(c);
    // CR, LF or BS sent as a cursor move would be caught here too, since only escape sequences
    // were taken out.
    EXPECT_TRUE(b >= 0x20 && b != 0x7F && b != 0xFF) << "byte " << int(b) << " on the wire";
  }
}

TEST(Charset, GlyphTableCoversEveryByte) {
  EXPECT_EQ(Cp437Glyph(0x00), " ");
  EXPECT_EQ(Cp437Glyph(0x01), "☺");
  EXPECT_EQ(Cp437Glyph(0x1F), "▼");
  EXPECT_EQ(Cp437Glyph(0x7F), "⌂");
  EXPECT_EQ(Cp437Glyph(0xB3), "│");
  EXPECT_EQ(Cp437Glyph(0xFE), "■");
  for (int b = 0; b < 256; ++b) {
    auto ch = static_cast<std::uint8_t>(b);
    // Must stop the test on failure, because FirstCodePoint below reads the first byte without
    // checking for an empty glyph.
    ASSERT_FALSE(Cp437Glyph(ch).empty()) << b;
    // Bytes below 0x20 and 0x7F have pictures that are not mapped back, so only the others make
    // the round trip. Its success also shows that no two of those share a glyph.
    if (b >= 0x20 && b != 0x7F) {
      EXPECT_EQ(Cp437FromUnicode(FirstCodePoint(Cp437Glyph(ch))), ch) << b;
    }
    auto wire = Cp437WireByte(ch);
    EXPECT_TRUE(wire >= 0x20 && wire != 0x7F) << b;
  }
  EXPECT_EQ(Cp437FromUnicode(U'☺'), std::nullopt) << "typed pictures never become control keys";
  EXPECT_EQ(Cp437FromUnicode(U'€'), std::nullopt);
}

}  // namespace
