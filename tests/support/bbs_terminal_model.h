#pragma once
// A strict BBS terminal on the other end of the wire: it shows what the bytes
// draw and notes every byte a real terminal could take another way.
//
// The rules it holds the renderer to:
// - only CSI sequences with numeric parameters, and of those only H, the
//   relative moves A/B/C/D, K and @ without parameters, 2J followed by a
//   CSI H (colours may change between), and SGR 0, 1, 5, 30-37, 40-47;
// - no control byte but CR and LF (no IAC on a CP437 line, no broken UTF-8
//   or C1 control on a UTF-8 one);
// - nothing is drawn before the first clear;
// - once column 80 is written the cursor is not known: a BBS terminal has
//   gone to the next line, an emulator waits at column 80. Only CSI H makes
//   it known again; CR brings the column back, not the row. A glyph, an
//   erase, an insert, LF or a relative move with the cursor not known is a
//   fault;
// - LF never on row 25, no move off the screen, and the last cell of the
//   screen is never written as a glyph (each would scroll a BBS terminal);
// - LF moves down a row; what it does to the column depends on the line
//   (LineFeed): a BBS terminal keeps it, a host that turns every LF into CR
//   LF on the way (as some BBS hosts' doors do) brings it to column 1. The
//   renderer's pictures must come out the same either way;
// - the questions CSI c, CSI < c and CSI 6 n draw nothing and may come at any time;
// - only where the terminal has them (TerminalCaps): REP (CSI n b) right
//   after a glyph, under the same rules as writing the glyph n times and
//   never stopping at column 79 (some terminals would then wrap early), and
//   CHA (CSI n G) and VPA (CSI n d) with the cursor known.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/terminal/charset.h"
#include "platform/terminal/screen.h"
#include "platform/terminal/terminal_caps.h"

namespace dialdex::test_support {

class BbsTerminalModel {
 public:
  // The glyph is kept as the terminal got it: one raw byte on CP437, the
  // UTF-8 sequence otherwise.
  struct Cell {
    std::string glyph = " ";
    std::uint8_t attr = 0x07;
  };

  // What a bare LF does to the column by the time it reaches the terminal.
  enum class LineFeed { kKeepsColumn, kCarriageReturnToo };

  explicit BbsTerminalModel(platform::Charset charset = platform::Charset::kCp437, platform::TerminalCaps caps = {},
                            LineFeed lineFeed = LineFeed::kKeepsColumn);

  // The renderer's bytes, checked one by one. A sequence may run on into the
  // next call.
  void Feed(std::string_view bytes);
  // Another program's bytes (a child program had the terminal): they are
  // drawn but break no rule, and afterwards nothing on the terminal is known
  // until the next clear.
  void FeedForeign(std::string_view bytes);

  const std::vector<std::string>& Faults() const { return faults_; }
  // The faults one a line; empty when there are none.
  std::string FaultText() const;
  // A sequence or a UTF-8 character is still open.
  bool MidSequence() const { return state_ != State::kText || !utf8_.empty(); }

  // How the terminal differs from the screen the model says it shows, cell
  // by cell (a blank cell by its background only) and the cursor; empty
  // when it shows exactly that.
  std::string Differences(const platform::ScreenState& model, int listed = 5) const;

  const Cell& At(int column, int row) const { return cells_[Index(column, row)]; }
  int Column() const { return column_; }  // 0: not known
  int Row() const { return row_; }        // 0: not known
  int Scrolls() const { return scrolls_; }

 private:
  enum class State { kText, kEscape, kCsi };

  static std::size_t Index(int column, int row) {
    return static_cast<std::size_t>((row - 1) * platform::kScreenColumns + column - 1);
  }
  Cell& CellAt(int column, int row) { return cells_[Index(column, row)]; }
  bool Known() const { return column_ > 0 && row_ > 0; }
  Cell Blank() const { return Cell{" ", static_cast<std::uint8_t>(attr_ & 0x70)}; }

  void Fault(const std::string& what);
  void Byte(std::uint8_t b);
  void Text(std::uint8_t b);
  void Utf8(std::uint8_t b);
  void Control(std::uint8_t b);
  void Sequence(char final);
  void Position(const std::vector<int>& p);
  void Move(char final, const std::vector<int>& p);
  void Sgr(const std::vector<int>& p);
  void Repeat(const std::string& glyph, const std::vector<int>& p);
  void Line(char final, const std::vector<int>& p);
  void Glyph(std::string glyph);
  void Scroll();

  platform::Charset charset_;
  platform::TerminalCaps caps_;
  LineFeed lineFeed_;
  std::string repeatable_;    // the glyph just written, for REP; empty: none
  std::vector<Cell> cells_;
  std::vector<std::string> faults_;
  bool checked_ = true;       // false while foreign bytes are drawn
  bool cleared_ = false;      // nothing is known before the first CSI 2J
  bool homeDue_ = false;      // CSI 2J was sent, a CSI H must come next
  int column_ = 0, row_ = 0;  // 0: not known
  int scrolls_ = 0;
  std::uint8_t attr_ = 0x07;
  State state_ = State::kText;
  std::string params_;
  std::string utf8_;          // an unfinished UTF-8 character
  std::size_t offset_ = 0;    // bytes fed so far, for the fault texts
  std::string recent_;        // the last bytes fed, for the fault texts
};

}  // namespace dialdex::test_support
