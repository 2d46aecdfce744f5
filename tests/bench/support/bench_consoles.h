#pragma once
// The two ways the wire benchmark sends the same console calls: through the
// screen model and the diffing renderer, flushed where the door waits, and
// straight to the line as each call is made.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/terminal/charset.h"
#include "platform/terminal/crt.h"
#include "platform/terminal/renderer.h"
#include "support/scripted_keys.h"

namespace dialdex::bench {

using namespace dialdex::platform;
using dialdex::test_support::ScriptedKeys;

// The console calls the screens below are made of.
class Console {
 public:
  virtual ~Console() = default;
  virtual Crt& Model() = 0;
  virtual void Window(int l, int t, int r, int b) { Model().Window(l, t, r, b); }
  virtual void GotoXY(int x, int y) { Model().GotoXY(x, y); }
  virtual void TextColor(int c) { Model().TextColor(c); }
  virtual void TextBackground(int c) { Model().TextBackground(c); }
  virtual void Write(std::string_view s) { Model().Write(s); }
  virtual void ClrScr() { Model().ClrScr(); }
  virtual void ClrEol() { Model().ClrEol(); }
  virtual void Flush() { Model().Flush(); }  // the program waits for a key
  virtual std::size_t Bytes() const = 0;
};

// The Crt with its renderer: the terminal gets the difference at each flush.
class DiffConsole : public Console, public OutputSink {
 public:
  explicit DiffConsole(Charset charset) : renderer_(charset) {}
  Crt& Model() override { return crt_; }
  void Present(const ScreenState& state) override {
    bytes_ += renderer_.Render(state).size();
    shown_ = state;
  }
  std::size_t Bytes() const override { return bytes_; }
  const ScreenState& Shown() const { return shown_; }  // as of the last flush
  const Renderer& Wire() const { return renderer_; }

 private:
  ScriptedKeys keys_;
  Crt crt_{keys_, this, CrtOptions{[](int) {}}};
  Renderer renderer_;
  ScreenState shown_;
  std::size_t bytes_ = 0;
};

// Sends each call as ANSI the moment it is made, as a door writing straight
// to the line would: a position for every GotoXY, colours when they change,
// the text as it is written.
class ImmediateConsole : public Console {
 public:
  explicit ImmediateConsole(Charset charset) : charset_(charset) {}
  Crt& Model() override { return crt_; }
  std::size_t Bytes() const override { return bytes_; }

  void Window(int l, int t, int r, int b) override {
    crt_.Window(l, t, r, b);
    Position();
  }
  void GotoXY(int x, int y) override {
    crt_.GotoXY(x, y);
    Position();
  }
  void TextColor(int c) override {
    crt_.TextColor(c);
    Colours();
  }
  void TextBackground(int c) override {
    crt_.TextBackground(c);
    Colours();
  }
  void Write(std::string_view s) override {
    for (char ch : s) {
      int column = crt_.CursorColumn(), row = crt_.CursorRow();
      auto b = static_cast<std::uint8_t>(ch);
      crt_.WriteChar(b);
      if (b != 7 && b != 8 && b != 10 && b != 13) Glyph(b);
      // Anything but a step to the right (a control, a wrap, column 80) needs a position.
      if (crt_.CursorRow() != row || crt_.CursorColumn() != column + 1 || column == 80) Position();
    }
  }
  void ClrScr() override {
    crt_.ClrScr();
    if (crt_.WindowLeft() == 1 && crt_.WindowTop() == 1 && crt_.WindowRight() == 80 && crt_.WindowBottom() == 25) {
      Send("\x1b[2J\x1b[H");
      return;
    }
    for (int r = crt_.WindowTop(); r <= crt_.WindowBottom(); ++r) ClearLine(crt_.WindowLeft(), r);
    Position();
  }
  void ClrEol() override {
    crt_.ClrEol();
    ClearLine(crt_.CursorColumn(), crt_.CursorRow());
    Position();
  }
  void Flush() override {}

 private:
  void Send(std::string_view s) { bytes_ += s.size(); }
  void Position() { Send("\x1b[" + std::to_string(crt_.CursorRow()) + ";" + std::to_string(crt_.CursorColumn()) + "H"); }
  void Colours() {
    if (pen_ == crt_.TextAttr()) return;
    pen_ = crt_.TextAttr();
    Send("\x1b[0;1;5;30;40m");  // reset, brightness, blink, colour, background: as much as it takes
    if (!(*pen_ & 0x08)) bytes_ -= 2;
    if (!(*pen_ & 0x80)) bytes_ -= 2;
  }
  void Glyph(std::uint8_t b) { bytes_ += charset_ == Charset::kUtf8 ? Cp437Glyph(b).size() : 1; }
  void ClearLine(int from, int row) {
    Send("\x1b[" + std::to_string(row) + ";" + std::to_string(from) + "H");
    if (crt_.WindowRight() == 80) {
      Send("\x1b[K");
    } else {
      bytes_ += static_cast<std::size_t>(crt_.WindowRight() - from + 1);
    }
  }

  Charset charset_;
  ScriptedKeys keys_;
  Crt crt_{keys_, nullptr, CrtOptions{[](int) {}}};
  std::optional<std::uint8_t> pen_;
  std::size_t bytes_ = 0;
};

}  // namespace dialdex::bench
