/*
 * Runs a text console in memory: writes change a cell grid, a cursor and an attribute, and the
 * sink sees the result only on a flush, which key waits and delays bring about themselves.
 * Teletype text passes through WriteChar to PutGlyph, which wraps and scrolls inside the window.
 * With host routing set there are two grids: the local one takes every write, the caller's only
 * those the host lets through, and the answer is held for the length of a bulk write.
 */
#include "platform/terminal/crt.h"

#include <algorithm>
#include <chrono>
#include <thread>

namespace dialdex::platform {

Crt::Crt(KeySource& keys, OutputSink* sink, CrtOptions options)
    : keys_(&keys), sink_(sink), options_(std::move(options)) {
  if (!options_.sleep) {
    options_.sleep = [](int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); };
  }
}

void Crt::Window(int left, int top, int right, int bottom) {
  // A bad rectangle leaves the old window and cursor as they were, so the cursor stays inside a
  // window that lies on the screen.
  if (left < 1 || top < 1 || right > kScreenColumns || bottom > kScreenRows || left > right || top > bottom) return;
  left_ = left;
  top_ = top;
  right_ = right;
  bottom_ = bottom;
  cursorColumn_ = left_;
  cursorRow_ = top_;
}

void Crt::GotoXY(int x, int y) {
  int column = left_ + x - 1;
  int row = top_ + y - 1;
  if (x < 1 || y < 1 || column > right_ || row > bottom_) return;  // as CRT: outside the window is ignored
  cursorColumn_ = column;
  cursorRow_ = row;
}

// Keeps the background bits. With attribute 17h, colour 20 gives 10h | 04h | 80h = 94h: blinking
// colour 4 on background 1.
void Crt::TextColor(int colour) {
  auto blink = static_cast<std::uint8_t>(colour >= 16 ? 0x80 : 0);
  attr_ = static_cast<std::uint8_t>((attr_ & 0x70) | (colour & 0x0F) | blink);
}

void Crt::TextBackground(int colour) { attr_ = static_cast<std::uint8_t>((attr_ & 0x8F) | ((colour & 0x07) << 4)); }

void Crt::PutCell(int column, int row, Cell cell) {
  local_.At(column, row) = cell;
  if (ToCaller()) caller_.At(column, row) = cell;
}

void Crt::Fill(int column, int row, int toColumn) {
  // An empty span must stop here, as a negative count would turn into a huge size_t.
  if (column > toColumn) return;
  const RouteOnce once(*this);
  const Cell blank{' ', attr_};
  const auto count = static_cast<std::size_t>(toColumn - column + 1);
  std::fill_n(&local_.At(column, row), count, blank);
  if (ToCaller()) std::fill_n(&caller_.At(column, row), count, blank);
}

void Crt::ClrScr() {
  const RouteOnce once(*this);
  for (int row = top_; row <= bottom_; ++row) Fill(left_, row, right_);
  cursorColumn_ = left_;
  cursorRow_ = top_;
}

void Crt::ClrEol() { Fill(cursorColumn_, cursorRow_, right_); }

void Crt::ScrollUp() {
  auto scroll = [&](ScreenGrid& grid) {
    // Top to bottom, so each row is copied up before it is overwritten.
    for (int row = top_; row < bottom_; ++row)
      for (int c = left_; c <= right_; ++c) grid.At(c, row) = grid.At(c, row + 1);
    for (int c = left_; c <= right_; ++c) grid.At(c, bottom_) = Cell{' ', attr_};
  };
  scroll(local_);
  if (ToCaller()) scroll(caller_);
}

void Crt::LineFeed() {
  if (cursorRow_ < bottom_) {
    ++cursorRow_;
  } else {
    ScrollUp();
  }
}

void Crt::PutGlyph(std::uint8_t ch) {
  PutCell(cursorColumn_, cursorRow_, Cell{ch == 0 ? static_cast<std::uint8_t>(' ') : ch, attr_});
  // Wraps as soon as the last column is written: a glyph at the window's bottom right corner
  // scrolls it at once.
  if (cursorColumn_ < right_) {
    ++cursorColumn_;
  } else {
    cursorColumn_ = left_;
    LineFeed();
  }
}

void Crt::WriteChar(std::uint8_t ch) {
  switch (ch) {
    case 7: ++bells_; break;
    case 8:
      if (cursorColumn_ > left_) --cursorColumn_;
      break;
    case 10: LineFeed(); break;
    case 13: cursorColumn_ = left_; break;
    default: PutGlyph(ch); break;
  }
}

void Crt::Write(std::string_view text) {
  const RouteOnce once(*this);
  for (char c : text) WriteChar(static_cast<std::uint8_t>(c));
}

void Crt::WriteLn(std::string_view text) {
  Write(text);
  WriteChar(13);
  WriteChar(10);
}

void Crt::WriteData(std::string_view text) {
  const RouteOnce once(*this);
  for (char c : text) PutGlyph(static_cast<std::uint8_t>(c));
}

void Crt::PokeCell(int column, int row, std::uint8_t ch, std::uint8_t attr) {
  if (column < 1 || column > kScreenColumns || row < 1 || row > kScreenRows) return;
  PutCell(column, row, Cell{ch, attr});
}

void Crt::RestoreRow(int row, const ScreenGrid& local, const ScreenGrid& caller) {
  if (row < 1 || row > kScreenRows) return;
  for (int c = 1; c <= kScreenColumns; ++c) {
    local_.At(c, row) = local.At(c, row);
    // Goes by routing being set, not by its answer now, so the caller's copy comes back even while
    // the host is off the console path.
    if (hostRouting_) caller_.At(c, row) = caller.At(c, row);
  }
}

void Crt::Flush() {
  if (!sink_) return;
  ScreenState state{CallerScreen(), cursorColumn_, cursorRow_};
  sink_->Present(state);
}

void Crt::FlushBeforeKeyWait() {
  if (!sink_) return;
  sink_->PresentBeforeKeyWait(ScreenState{CallerScreen(), cursorColumn_, cursorRow_});
}

void Crt::InvalidateTerminal() {
  if (sink_) sink_->Invalidate();
}

bool Crt::KeyPressed() {
  if (pending_) return true;
  pending_ = keys_->NextByte(0);
  if (pending_) return true;
  // Nothing yet: the caller is probably polling in a loop, so wait a little
  // for input instead of letting the loop spin.
  FlushBeforeKeyWait();
  pending_ = keys_->NextByte(20);
  return pending_.has_value();
}

std::uint8_t Crt::ReadKey() {
  // A byte KeyPressed took is handed out first. One ready at once skips the flush, so a run of
  // typed keys can be handled without a picture between them.
  if (!pending_) {
    pending_ = keys_->NextByte(0);
    if (!pending_) {
      FlushBeforeKeyWait();
      while (!pending_) pending_ = keys_->NextByte(-1);
    }
  }
  std::uint8_t key = *pending_;
  pending_.reset();
  return key;
}

void Crt::Delay(int ms) {
  Flush();
  if (ms > 0) options_.sleep(ms);
}

void Crt::SetHostRouting(std::function<bool()> carriesToCaller) {
  hostRouting_ = std::move(carriesToCaller);
  // Without routing caller_ receives no writes, so it is brought level here before CallerScreen()
  // starts to show it.
  caller_ = local_;
}

}  // namespace dialdex::platform
