#pragma once
// The text console as the programs see it (the CRT unit over the BIOS video
// services): a screen model with an output window, a cursor in window
// coordinates, the current attribute, teletype writes, and the keyboard.
//
// Output is kept in the model and sent to the terminal by an OutputSink only
// when the program is about to wait (for a key, a delay, a child program) or
// ends, so the terminal receives the difference, not every call.
#include <cstdint>
#include <functional>
#include <string_view>

#include "platform/terminal/key_source.h"
#include "platform/terminal/screen.h"

namespace dialdex::platform {

class OutputSink {
 public:
  virtual ~OutputSink() = default;
  // Bring the terminal to this state.
  virtual void Present(const ScreenState& state) = 0;
  // The same, just before the program waits for a key. A sink that has the
  // line during that wait may hold the picture back while the line is still
  // sending the last one, so that keys typed meanwhile go out as one change.
  virtual void PresentBeforeKeyWait(const ScreenState& state) { Present(state); }
  // What the terminal shows is no longer known (a child program wrote to it);
  // the next Present repaints in full.
  virtual void Invalidate() {}
  // Work that must not stand between a key and its picture (the node's
  // monitor file): a sink that has the line runs `task` during the key wait,
  // `afterMs` from now and once the picture is out; others run it at once. A
  // new task takes the place of one still waiting; an empty one cancels it.
  virtual void Later(std::function<void()> task, int afterMs) {
    (void)afterMs;
    if (task) task();
  }
};

struct CrtOptions {
  // Millisecond delays; tests replace it to run without sleeping.
  std::function<void(int)> sleep;
};

class Crt {
 public:
  explicit Crt(KeySource& keys, OutputSink* sink = nullptr, CrtOptions options = {});

  // Output window in screen coordinates; the cursor goes to its top left.
  void Window(int left, int top, int right, int bottom);
  int WindowLeft() const { return left_; }
  int WindowTop() const { return top_; }
  int WindowRight() const { return right_; }
  int WindowBottom() const { return bottom_; }

  // Cursor in window coordinates, as GotoXY/WhereX/WhereY.
  void GotoXY(int x, int y);
  int WhereX() const { return cursorColumn_ - left_ + 1; }
  int WhereY() const { return cursorRow_ - top_ + 1; }

  // A colour of 16 or more blinks, with its low four bits as the colour;
  // backgrounds use their low three bits.
  void TextColor(int colour);
  void TextBackground(int colour);
  std::uint8_t TextAttr() const { return attr_; }
  void SetTextAttr(std::uint8_t attr) { attr_ = attr; }

  void ClrScr();
  void ClrEol();

  // Teletype output of program texts: 7 bell, 8 back one column, 10 line
  // feed, 13 carriage return; everything else is a glyph (0 a blank cell).
  // Wraps at the window's right edge and scrolls the window at its bottom.
  void Write(std::string_view text);
  void WriteChar(std::uint8_t ch);
  void WriteLn(std::string_view text = {});
  // Stored text (records, host files, settings) is data: every byte is shown
  // as its CP437 glyph, none acts as a control character.
  void WriteData(std::string_view text);

  // Direct video write of one cell; the cursor does not move.
  void PokeCell(int column, int row, std::uint8_t ch, std::uint8_t attr);
  // One row of each screen put back as it was in copies taken of Screen()
  // and CallerScreen() (a host's message over a row, then taken away).
  void RestoreRow(int row, const ScreenGrid& local, const ScreenGrid& caller);

  bool KeyPressed();
  std::uint8_t ReadKey();
  void Delay(int ms);

  // Send what changed to the terminal now.
  void Flush();
  // A child program wrote to the terminal: repaint in full at the next flush.
  void InvalidateTerminal();

  const ScreenGrid& Screen() const { return local_; }
  int CursorColumn() const { return cursorColumn_; }  // screen coordinates
  int CursorRow() const { return cursorRow_; }
  int BellCount() const { return bells_; }

  // While a host carries the console to the caller, writes reach the caller's
  // screen only when carriesToCaller() says the host is in the console path; the
  // terminal then shows the caller's screen and Screen() is the node's local
  // screen. Without it (the default) both are one screen.
  void SetHostRouting(std::function<bool()> carriesToCaller);
  const ScreenGrid& CallerScreen() const { return hostRouting_ ? caller_ : local_; }

  KeySource& Keys() { return *keys_; }
  // A host that watches the keyboard puts itself in front of the keys.
  void SetKeys(KeySource& keys) { keys_ = &keys; }
  void SetSink(OutputSink* sink) { sink_ = sink; }

 private:
  void FlushBeforeKeyWait();
  void PutGlyph(std::uint8_t ch);
  void PutCell(int column, int row, Cell cell);
  void LineFeed();
  void ScrollUp();
  void Fill(int column, int row, int toColumn);
  bool ToCaller() const { return route_ ? *route_ : hostRouting_ && hostRouting_(); }
  // The host's routing asked once for a whole write, not once a cell.
  class RouteOnce {
   public:
    explicit RouteOnce(Crt& crt) : crt_(crt), outer_(!crt.route_) {
      if (outer_) crt.route_ = crt.hostRouting_ && crt.hostRouting_();
    }
    ~RouteOnce() {
      if (outer_) crt_.route_.reset();
    }
    RouteOnce(const RouteOnce&) = delete;
    RouteOnce& operator=(const RouteOnce&) = delete;

   private:
    Crt& crt_;
    bool outer_;
  };

  KeySource* keys_;
  OutputSink* sink_;
  CrtOptions options_;
  ScreenGrid local_;
  ScreenGrid caller_;
  std::function<bool()> hostRouting_;
  int left_ = 1, top_ = 1, right_ = kScreenColumns, bottom_ = kScreenRows;
  int cursorColumn_ = 1, cursorRow_ = 1;
  std::uint8_t attr_ = 0x07;
  std::optional<std::uint8_t> pending_;
  std::optional<bool> route_;  // while a RouteOnce stands
  int bells_ = 0;
};

}  // namespace dialdex::platform
