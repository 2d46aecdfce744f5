/*
 * Plays console output byte by byte onto a grid of cells and records a fault where the stream is
 * malformed or relies on something terminals do differently. Escape sequences are gathered and
 * handed to Sequence; other bytes go through Text, which sorts them into controls, pieces of UTF-8
 * and glyphs. Cursor, colours, cells and half-read sequences are kept between calls, so the stream
 * may be cut anywhere. A cursor coordinate of 0 means not known, and output that depends on it is
 * a fault. Differences finally compares grid and cursor with the screen that was meant.
 */
#include "support/bbs_terminal_model.h"

#include <cstdio>

namespace dialdex::test_support {

using platform::kScreenColumns;
using platform::kScreenRows;

namespace {

constexpr std::size_t kRecentBytes = 32;
// Keeps a stream that goes wrong at every byte from filling memory with messages; later faults are
// dropped.
constexpr std::size_t kMostFaults = 50;

// ANSI has red in bit 0 and blue in bit 2, the PC attribute the other way round, so the two bits
// trade places and green stays. Red 1 becomes 4, and yellow 3 becomes 6.
int PcColour(int ansi) { return ((ansi & 1) << 2) | (ansi & 2) | ((ansi & 4) >> 2); }

std::string Escaped(std::string_view bytes) {
  std::string s;
  for (char ch : bytes) {
    auto c = static_cast<unsigned char>(ch);
    char buf[8];
    if (c < 0x20 || c >= 0x7F) std::snprintf(buf, sizeof buf, "\\x%02X", c);
    else std::snprintf(buf, sizeof buf, "%c", c);
    s += buf;
  }
  return s;
}

// Gives the whole length in bytes, lead included: E2h gives 3. The result is 0 for a byte that
// cannot lead, such as ASCII, a continuation byte or F8h and above.
std::size_t Utf8Length(std::uint8_t lead) {
  if ((lead & 0xE0) == 0xC0) return 2;
  if ((lead & 0xF0) == 0xE0) return 3;
  if ((lead & 0xF8) == 0xF0) return 4;
  return 0;
}

std::string Where(int column, int row) { return std::to_string(column) + "," + std::to_string(row); }

}  // namespace

BbsTerminalModel::BbsTerminalModel(platform::Charset charset, platform::TerminalCaps caps, LineFeed lineFeed)
    : charset_(charset), caps_(caps), lineFeed_(lineFeed), cells_(static_cast<std::size_t>(kScreenColumns * kScreenRows)) {}

void BbsTerminalModel::Feed(std::string_view bytes) {
  for (char c : bytes) Byte(static_cast<std::uint8_t>(c));
}

// Takes output that is not held to the rules: the cells still change, but no fault is recorded.
// Afterwards the cursor is unknown and the screen counts as not cleared, so the next checked
// output has to clear and position before it writes a glyph. The colours are left as the foreign
// bytes set them.
void BbsTerminalModel::FeedForeign(std::string_view bytes) {
  checked_ = false;
  Feed(bytes);
  checked_ = true;
  state_ = State::kText;
  params_.clear();
  utf8_.clear();
  homeDue_ = false;
  cleared_ = false;
  repeatable_.clear();
  column_ = row_ = 0;
}

std::string BbsTerminalModel::FaultText() const {
  std::string s;
  for (const std::string& f : faults_) s += f + "\n";
  return s;
}

void BbsTerminalModel::Fault(const std::string& what) {
  if (!checked_ || faults_.size() >= kMostFaults) return;
  // Byte has already counted the current byte, so one is taken off to give its index from 0.
  faults_.push_back(what + " (cursor " + Where(column_, row_) + ", byte " + std::to_string(offset_ - 1) + ", after \"" +
                    Escaped(recent_) + "\")");
}

void BbsTerminalModel::Byte(std::uint8_t b) {
  ++offset_;
  recent_ += static_cast<char>(b);
  if (recent_.size() > kRecentBytes) recent_.erase(0, recent_.size() - kRecentBytes);

  if (state_ == State::kEscape) {
    state_ = State::kText;
    if (b != '[') {
      Fault("ESC not starting a CSI");
      return;
    }
    state_ = State::kCsi;
    params_.clear();
    return;
  }
  if (state_ == State::kCsi) {
    // Any other byte ends the sequence as its final. CSI ?25h therefore reaches Sequence with '?'
    // as the final and is a fault, and "25h" then arrives as plain text.
    if ((b >= '0' && b <= '9') || b == ';' || (b == '<' && params_.empty())) {
      params_ += static_cast<char>(b);
      return;
    }
    state_ = State::kText;
    Sequence(static_cast<char>(b));
    return;
  }
  if (b == 0x1B) {
    if (!utf8_.empty()) Fault("broken UTF-8");
    utf8_.clear();
    state_ = State::kEscape;
    return;
  }
  if (homeDue_) {
    Fault("CSI 2J not followed by CSI H");
    // Dropped after the first report, so one missing CSI H gives one fault and not one for each
    // byte of text that follows.
    homeDue_ = false;
  }
  Text(b);
}

void BbsTerminalModel::Text(std::uint8_t b) {
  // A byte below 80h also goes to Utf8 while a character is half read; otherwise a cut-off
  // character would go unnoticed.
  if (charset_ == platform::Charset::kUtf8 && (b >= 0x80 || !utf8_.empty())) {
    Utf8(b);
    return;
  }
  if (b < 0x20 || b == 0x7F) {
    Control(b);
    return;
  }
  // Telnet would take FFh as the start of a command.
  if (b == 0xFF) Fault("IAC byte on the wire");
  Glyph(std::string(1, static_cast<char>(b)));
}

void BbsTerminalModel::Utf8(std::uint8_t b) {
  if (utf8_.empty()) {
    if (Utf8Length(b) == 0) {
      Fault("broken UTF-8");
      return;
    }
    utf8_ += static_cast<char>(b);
    return;
  }
  if ((b & 0xC0) != 0x80) {
    Fault("broken UTF-8");
    utf8_.clear();
    return;
  }
  utf8_ += static_cast<char>(b);
  auto lead = static_cast<std::uint8_t>(utf8_[0]);
  if (utf8_.size() < Utf8Length(lead)) return;
  // C1 controls (U+0080..U+009F) act on some terminals.
  if (utf8_.size() == 2 && (((lead & 0x1F) << 6) | (b & 0x3F)) < 0xA0) Fault("C1 control on the wire");
  // A moved-from string has no promised content, so it is cleared as well: an empty utf8_ is what
  // says that no character is half read.
  std::string glyph = std::move(utf8_);
  utf8_.clear();
  Glyph(std::move(glyph));
}

void BbsTerminalModel::Control(std::uint8_t b) {
  repeatable_.clear();
  if (b == '\r') {
    // Column 1 of whichever row the terminal is on.
    column_ = 1;
    return;
  }
  if (b == '\n') {
    if (lineFeed_ == LineFeed::kCarriageReturnToo) column_ = 1;
    // After a glyph in column 80 the row is unknown. CR LF does not mend that: CR sets only the
    // column, so the LF still faults here.
    if (row_ == 0) {
      Fault("LF with the row not known");
    } else if (row_ == kScreenRows) {
      Fault("LF on row 25");
      Scroll();
    } else {
      ++row_;
    }
    return;
  }
  // Without the capability a backspace falls through to the fault for control bytes at the end.
  if (b == '\b' && caps_.bs) {
    // Back one column, erasing nothing; where it stops at column 1 or after
    // column 80 terminals differ.
    if (!Known()) {
      Fault("BS with the cursor not known");
    } else if (column_ == 1) {
      Fault("BS at column 1");
    } else {
      --column_;
    }
    return;
  }
  Fault("control byte " + std::to_string(b));
}

void BbsTerminalModel::Sequence(char final) {
  // REP repeats the glyph written just before it, and nothing else.
  const std::string repeatable = std::move(repeatable_);
  // Emptied before the sequence is looked at, so even a colour change between a glyph and CSI b
  // makes the repeat a fault.
  repeatable_.clear();
  // The questions to the terminal draw nothing and may come at any time.
  if (final == 'c' && (params_.empty() || params_ == "<")) return;
  // Returning here leaves homeDue_ as it was, so a question asked between CSI 2J and CSI H does
  // not lift the need for the H.
  if (final == 'n' && params_ == "6") return;
  if (!params_.empty() && params_.front() == '<') {
    Fault("CSI < other than the question CSI < c");
    return;
  }
  std::vector<int> p;  // -1: left empty
  std::string cur;
  // The added ';' closes the last parameter, so p has at least one element and the handlers may
  // read p[0] unchecked. "12;5" gives 12 and 5, and no parameters at all give a single -1.
  for (char c : params_ + ";") {
    if (c != ';') {
      cur += c;
      continue;
    }
    if (cur.size() > 3) Fault("CSI parameter out of range");
    // Cut to four digits so that stoi cannot overflow: 99999 has just been faulted and goes on as
    // 9999.
    p.push_back(cur.empty() ? -1 : std::stoi(cur.substr(0, 4)));
    cur.clear();
  }
  // Colours may change before the position comes; nothing else may.
  if (homeDue_ && final != 'H' && final != 'm') Fault("CSI 2J not followed by CSI H");
  // Must come before the switch, where another CSI 2J sets the flag again.
  if (final != 'm') homeDue_ = false;

  switch (final) {
    case 'H': Position(p); return;
    case 'A':
    case 'B':
    case 'C':
    case 'D': Move(final, p); return;
    case 'K':
      if (!params_.empty()) Fault("CSI K with parameters");
      if (!cleared_ || !Known()) {
        Fault("erase with the cursor not known");
        return;
      }
      for (int c = column_; c <= kScreenColumns; ++c) CellAt(c, row_) = Blank();
      return;
    case '@':
      if (!params_.empty()) Fault("CSI @ with parameters");
      if (!cleared_ || !Known()) {
        Fault("insert with the cursor not known");
        return;
      }
      // Runs from the right edge so that each cell is copied before it is overwritten. With the
      // cursor in column 3, cell 80 takes 79 and so on down to 4 taking 3; the old cell 80 is
      // lost.
      for (int c = kScreenColumns; c > column_; --c) CellAt(c, row_) = CellAt(c - 1, row_);
      CellAt(column_, row_) = Blank();
      return;
    case 'J':
      if (params_ != "2") Fault("CSI J other than 2J");
      for (Cell& c : cells_) c = Blank();
      cleared_ = true;
      // Where a terminal leaves the cursor on 2J differs; a CSI H must say.
      column_ = row_ = 0;
      homeDue_ = true;
      return;
    case 'm': Sgr(p); return;
    case 'b':
      // If the terminal lacks the capability, the break leads to the unknown-final fault below the
      // switch; CSI G and CSI d work the same way.
      if (caps_.rep) {
        Repeat(repeatable, p);
        return;
      }
      break;
    case 'G':
    case 'd':
      if (final == 'G' ? caps_.cha : caps_.vpa) {
        Line(final, p);
        return;
      }
      break;
    default: break;
  }
  Fault(std::string("CSI with the final ") + Escaped(std::string_view(&final, 1)));
}

void BbsTerminalModel::Repeat(const std::string& glyph, const std::vector<int>& p) {
  if (p.size() > 1) Fault("CSI b with more than one parameter");
  const int n = p[0] < 0 ? 1 : p[0];
  if (n == 0) Fault("CSI 0 b: terminals differ on a repeat of 0");
  if (glyph.empty()) {
    Fault("CSI b not right after a glyph");
    return;
  }
  // Going through Glyph applies the usual cursor rules, so a repeat that runs past column 80
  // faults on the first glyph beyond it.
  for (int i = 0; i < n; ++i) Glyph(glyph);
  // Glyph has just set this again; clearing it makes a second CSI b in a row a fault.
  repeatable_.clear();
  // Terminals differ on whether the cursor then waits to wrap.
  if (column_ == kScreenColumns && row_ > 0) Fault("CSI b stopping at column 79");
}

// CHA and VPA: one coordinate given, the other kept, so it must be known.
void BbsTerminalModel::Line(char final, const std::vector<int>& p) {
  if (p.size() > 1) Fault(std::string("CSI ") + final + " with more than one parameter");
  const int n = p[0] < 1 ? 1 : p[0];
  if (!Known()) {
    Fault(std::string("CSI ") + final + " with the cursor not known");
    return;
  }
  if (n > (final == 'G' ? kScreenColumns : kScreenRows)) {
    Fault(std::string("CSI ") + final + " off the screen");
    // The cursor becomes unknown rather than clamped, so whatever relies on it next faults too,
    // until a CSI H.
    column_ = row_ = 0;
    return;
  }
  (final == 'G' ? column_ : row_) = n;
}


void BbsTerminalModel::Position(const std::vector<int>& p) {
  if (p.size() > 2) Fault("CSI H with more than two parameters");
  // The row comes first, and a missing or zero value counts as 1: CSI 7H is row 7, column 1, and
  // CSI ;5H is row 1, column 5. No known cursor is needed, which makes this the way back from an
  // unknown one.
  int row = p[0] > 0 ? p[0] : 1;
  int column = p.size() >= 2 && p[1] > 0 ? p[1] : 1;
  if (row > kScreenRows || column > kScreenColumns) {
    Fault("cursor position off the screen");
    column_ = row_ = 0;
    return;
  }
  column_ = column;
  row_ = row;
}

void BbsTerminalModel::Move(char final, const std::vector<int>& p) {
  if (p.size() > 1) Fault(std::string("CSI ") + final + " with more than one parameter");
  int n = p[0] < 0 ? 1 : p[0];
  if (n == 0) Fault(std::string("CSI 0 ") + final + ": terminals differ on a move of 0");
  if (!Known()) {
    Fault(std::string("CSI ") + final + " with the cursor not known");
    return;
  }
  // Worked out on copies, so the cursor itself takes the new place only once that is known to be
  // on the screen.
  int column = column_, row = row_;
  if (final == 'A') row -= n;
  if (final == 'B') row += n;
  if (final == 'C') column += n;
  if (final == 'D') column -= n;
  if (row < 1 || row > kScreenRows || column < 1 || column > kScreenColumns) {
    // Terminals stop at the edge, but not all at the same one.
    Fault(std::string("CSI ") + final + " off the screen");
    column_ = row_ = 0;
    return;
  }
  column_ = column;
  row_ = row;
}

void BbsTerminalModel::Sgr(const std::vector<int>& p) {
  // Parameters apply from left to right onto the current attribute: bits 0-2 foreground, 3 bright,
  // 4-6 background, 7 blink. From 07h, CSI 1;31;44m goes to 0Fh, then 0Ch, then 1Ch. A 0 after
  // other values would wipe them out.
  for (int v : p) {
    if (v < 0) {
      Fault("SGR with an empty parameter");
      v = 0;
    }
    if (v == 0) attr_ = 0x07;
    else if (v == 1) attr_ |= 0x08;
    else if (v == 5) attr_ |= 0x80;
    else if (v >= 30 && v <= 37) attr_ = static_cast<std::uint8_t>((attr_ & 0xF8) | PcColour(v - 30));
    else if (v >= 40 && v <= 47) attr_ = static_cast<std::uint8_t>((attr_ & 0x8F) | (PcColour(v - 40) << 4));
    else Fault("SGR " + std::to_string(v));
  }
}

void BbsTerminalModel::Glyph(std::string glyph) {
  if (!cleared_) Fault("glyph before the first clear");
  if (!Known()) {
    Fault("glyph written with the cursor not known (after column 80)");
    return;
  }
  // Copied before the move below empties glyph, and only once the cursor is known, so a glyph that
  // found no place cannot be repeated.
  repeatable_ = glyph;
  CellAt(column_, row_) = Cell{std::move(glyph), attr_};
  if (column_ == kScreenColumns && row_ == kScreenRows) {
    Fault("glyph written into the last cell of the screen");
    Scroll();
  }
  // Past column 80 some terminals wrap at once and others wait for the next glyph, so neither
  // coordinate can be relied on.
  if (column_ < kScreenColumns) ++column_;
  else column_ = row_ = 0;
}

void BbsTerminalModel::Scroll() {
  ++scrolls_;
  // Goes from the top down, so each row is read before it is overwritten; the old top row is lost.
  for (int r = 1; r < kScreenRows; ++r)
    for (int c = 1; c <= kScreenColumns; ++c) CellAt(c, r) = CellAt(c, r + 1);
  for (int c = 1; c <= kScreenColumns; ++c) CellAt(c, kScreenRows) = Blank();
}

std::string BbsTerminalModel::Differences(const platform::ScreenState& model, int listed) const {
  std::string out;
  if (!cleared_) out += "the terminal was never cleared\n";
  int shown = 0;
  for (int r = 1; r <= kScreenRows; ++r) {
    for (int c = 1; c <= kScreenColumns; ++c) {
      const platform::Cell& want = model.grid.At(c, r);
      const Cell& got = At(c, r);
      bool same;
      // A 0 in the model counts as a space. Nothing of the foreground shows on a blank, so only
      // the background bits are compared: 17h and 1Eh match, 17h and 27h do not.
      if (want.ch == 0 || want.ch == ' ') {
        same = got.glyph == " " && (got.attr & 0x70) == (want.attr & 0x70);
      } else {
        std::string glyph = charset_ == platform::Charset::kCp437
                                ? std::string(1, static_cast<char>(platform::Cp437WireByte(want.ch)))
                                : std::string(platform::Cp437Glyph(want.ch));
        same = got.glyph == glyph && got.attr == want.attr;
      }
      // shown goes up for each differing cell, listed or not, because the summary below needs the
      // full count: with 8 differences and a limit of 5 it reports 3 more.
      if (!same && shown++ < listed) {
        char buf[96];
        std::snprintf(buf, sizeof buf, "cell %d,%d wants ch %02X attr %02X, shows \"%s\" attr %02X\n", c, r, want.ch,
                      want.attr, Escaped(got.glyph).c_str(), got.attr);
        out += buf;
      }
    }
  }
  if (shown > listed) out += std::to_string(shown - listed) + " more cells differ\n";
  // An unknown cursor is compared as 0, so output that ends just after column 80 shows up here
  // even when each cell is right.
  if (column_ != model.cursorColumn || row_ != model.cursorRow)
    out += "cursor at " + Where(column_, row_) + " (0: not known), wants " + Where(model.cursorColumn, model.cursorRow) +
           "\n";
  return out;
}

}  // namespace dialdex::test_support
