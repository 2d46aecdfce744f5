#include "platform/terminal/wire_writer.h"

#include <algorithm>

#include "platform/terminal/cursor_moves.h"
#include "platform/terminal/sgr.h"

namespace dialdex::platform {

void WireWriter::Clear(std::uint8_t attr) {
  // BBS terminals home the cursor on CSI 2J, others do not: the next move
  // says where it goes.
  // A terminal that answered is trusted to keep its colours across the
  // clear; to one that did not they are said again in full.
  AppendSgr(out_, Answered(caps_) ? pen_ : std::nullopt, attr);
  out_ += "\x1b[2J";
  pen_ = attr;
  column_ = row_ = 0;
  known_ = true;
  for (Cell& c : shown_.cells) c = Cell{' ', attr};
}

std::string WireWriter::TakeOut() {
  run_ = Run{};
  std::string out = std::move(out_);
  out_.clear();
  return out;
}

WireWriter::RowMark::RowMark(const WireWriter& w, int row)
    : row_(row), pen_(w.pen_), column_(w.column_), cursorRow_(w.row_), run_(w.run_), outSize_(w.out_.size()) {
  std::copy_n(&w.shown_.At(1, row), kScreenColumns, cells_.begin());
}

void WireWriter::Restore(const RowMark& mark) {
  std::copy_n(mark.cells_.begin(), kScreenColumns, &shown_.At(1, mark.row_));
  pen_ = mark.pen_;
  column_ = mark.column_;
  row_ = mark.cursorRow_;
  run_ = mark.run_;
  out_.resize(mark.outSize_);
}

void WireWriter::Restore(const RowMark& before, std::string_view written, const RowMark& after) {
  out_.resize(before.outSize_);
  out_ += written;
  Restore(after);
}

std::size_t WireWriter::MoveBytes(int column, int row) const {
  return CursorMoveBytes(column_, row_, column, row, caps_);
}

void WireWriter::Move(int column, int row) {
  AppendCursorMove(out_, column_, row_, column, row, caps_);
  column_ = column;
  row_ = row;
}

void WireWriter::ChangePen(std::uint8_t attr) {
  AppendSgr(out_, pen_, attr);
  pen_ = attr;
}

void WireWriter::SetBackground(int bg) {
  if (pen_ && Background(*pen_) == bg) return;
  SetPen(pen_ ? static_cast<std::uint8_t>((*pen_ & 0x8F) | (bg << 4)) : static_cast<std::uint8_t>(0x07 | (bg << 4)));
}

// The run is only carried on while nothing else has been written since.
bool WireWriter::ExtendsRun(std::string_view glyph) const {
  return run_.end != 0 && run_.end == out_.size() && std::string_view(run_.glyph, run_.glyphSize) == glyph;
}

namespace {
std::size_t Digits(int n) {
  std::size_t d = 1;
  for (; n >= 10; n /= 10) ++d;
  return d;
}
}  // namespace

void WireWriter::RepGlyph(std::uint8_t ch) {
  const char byte = static_cast<char>(Cp437WireByte(ch));
  const std::string_view glyph = charset_ == Charset::kUtf8 ? Cp437Glyph(ch) : std::string_view(&byte, 1);
  if (!ExtendsRun(glyph)) {
    out_ += glyph;
    run_ = Run{};
    if (glyph.size() <= sizeof run_.glyph) {
      glyph.copy(run_.glyph, glyph.size());
      run_.glyphSize = glyph.size();
      run_.end = out_.size();
    }
    return;
  }
  ++run_.copies;
  const std::size_t copiesSize = run_.glyphSize * static_cast<std::size_t>(run_.copies);
  const std::size_t repSize = 3 + (run_.copies == 1 ? 0 : Digits(run_.copies));
  // Some terminals take a REP that stops short of the last column by one as
  // having reached it, and wrap on the next glyph: that one goes as copies.
  const bool repStopsWell = column_ != kScreenColumns - 1;
  const bool rep = repStopsWell && repSize < copiesSize;
  if (!rep && !run_.tailIsRep) {
    out_.append(run_.glyph, run_.glyphSize);  // the copies so far stay, one more after them
  } else {
    out_.resize(out_.size() - run_.tailSize);
    if (rep) {
      out_ += "\x1b[";
      if (run_.copies != 1) out_ += std::to_string(run_.copies);
      out_ += 'b';
    } else {
      for (int i = 0; i < run_.copies; ++i) out_.append(run_.glyph, run_.glyphSize);
    }
  }
  run_.tailSize = rep ? repSize : copiesSize;
  run_.tailIsRep = rep;
  run_.end = out_.size();
}

void WireWriter::EraseFrom(int column, int row, int bg) {
  MoveTo(column, row);
  SetBackground(bg);
  out_ += "\x1b[K";
  for (int c = column; c <= kScreenColumns; ++c) shown_.At(c, row) = Cell{' ', *pen_};
}

// Written plainly, the last cell would make a BBS terminal wrap and scroll
// the whole screen up a line. A blank is erased in place with CSI K. A glyph
// is written in column 79 and pushed into column 80 by inserting a blank in
// front of it (CSI @), and column 79 is written again; neither step writes
// column 80, so no terminal wraps. A terminal without CSI @ keeps its old
// column 80 but still does not scroll.
void WireWriter::PutLastCell(const Cell& last, const Cell& beforeLast) {
  if (IsBlank(last)) {
    EraseFrom(kScreenColumns, kScreenRows, Background(last.attr));
    return;
  }
  MoveTo(kScreenColumns - 1, kScreenRows);
  SetPen(last.attr);
  Glyph(last.ch);
  column_ = kScreenColumns;
  MoveTo(kScreenColumns - 1, kScreenRows);
  out_ += "\x1b[@";
  shown_.At(kScreenColumns, kScreenRows) = last;
  Put(beforeLast);
}

}  // namespace dialdex::platform
