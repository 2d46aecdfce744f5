#include "platform/terminal/wire_writer.h"

#include "platform/terminal/cursor_moves.h"
#include "platform/terminal/sgr.h"

namespace dialdex::platform {

void WireWriter::Clear(std::uint8_t attr) {
  // BBS terminals home the cursor on CSI 2J, others do not: the next move
  // says where it goes.
  // A terminal that answered is trusted to keep its colours across the
  // clear; to one that did not they are said again in full.
  out_ += Sgr(Answered(caps_) ? pen_ : std::nullopt, attr) + "\x1b[2J";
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

void WireWriter::PrependOut(std::string before) {
  run_ = Run{};
  out_ = std::move(before) + out_;
}

std::size_t WireWriter::MoveBytes(int column, int row) const {
  return CursorMoveBytes(column_, row_, column, row, caps_);
}

void WireWriter::MoveTo(int column, int row) {
  out_ += CursorMove(column_, row_, column, row, caps_);
  column_ = column;
  row_ = row;
}

void WireWriter::SetPen(std::uint8_t attr) {
  out_ += Sgr(pen_, attr);
  pen_ = attr;
}

void WireWriter::SetBackground(int bg) {
  if (pen_ && Background(*pen_) == bg) return;
  SetPen(pen_ ? static_cast<std::uint8_t>((*pen_ & 0x8F) | (bg << 4)) : static_cast<std::uint8_t>(0x07 | (bg << 4)));
}

// The run is only carried on while nothing else has been written since.
bool WireWriter::ExtendsRun(std::string_view glyph) const {
  return run_.end != 0 && run_.end == out_.size() && run_.glyph == glyph;
}

void WireWriter::Glyph(std::uint8_t ch) {
  const char byte = static_cast<char>(Cp437WireByte(ch));
  const std::string_view glyph = charset_ == Charset::kUtf8 ? Cp437Glyph(ch) : std::string_view(&byte, 1);
  if (!caps_.rep) {
    out_ += glyph;
    return;
  }
  if (!ExtendsRun(glyph)) {
    out_ += glyph;
    run_ = Run{std::string(glyph), {}, out_.size(), 0};
    return;
  }
  out_.resize(out_.size() - run_.tail.size());
  ++run_.copies;
  std::string copies;
  for (int i = 0; i < run_.copies; ++i) copies += run_.glyph;
  std::string rep = "\x1b[" + (run_.copies == 1 ? std::string() : std::to_string(run_.copies)) + "b";
  // Some terminals take a REP that stops short of the last column by one as
  // having reached it, and wrap on the next glyph: that one goes as copies.
  const bool repStopsWell = column_ != kScreenColumns - 1;
  run_.tail = repStopsWell && rep.size() < copies.size() ? std::move(rep) : std::move(copies);
  out_ += run_.tail;
  run_.end = out_.size();
}

std::size_t WireWriter::GlyphBytes(const Cell& cell) const {
  if (charset_ != Charset::kUtf8 || IsBlank(cell)) return 1;
  return Cp437Glyph(cell.ch).size();
}

void WireWriter::Put(const Cell& cell) {
  Cell& shown = shown_.At(column_, row_);
  if (IsBlank(cell)) {
    // When the background must change anyway, take the blank's own colours:
    // the text after it was most likely written with them.
    if (!pen_ || Background(*pen_) != Background(cell.attr)) SetPen(cell.attr);
    Glyph(' ');
    shown = Cell{' ', *pen_};
  } else {
    SetPen(cell.attr);
    Glyph(cell.ch);
    shown = cell;
  }
  if (column_ < kScreenColumns) {
    ++column_;
  } else {
    // A BBS terminal has gone on to the next line, an emulator waits to wrap:
    // either way the next output needs a position.
    column_ = row_ = 0;
  }
}

void WireWriter::PutAt(int column, int row, const Cell& cell) {
  MoveTo(column, row);
  Put(cell);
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
