#pragma once
// The ANSI writer behind the terminal: keeps a shadow of what the terminal
// shows and turns a screen state into the fewest bytes that bring it there.
//
// Only sequences every ANSI BBS terminal knows are sent: CSI r;c H, CSI K,
// CSI 2J (always followed by CSI H), CSI @, and SGR 0, 1, 5, 30-37, 40-47.
#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "platform/terminal/screen.h"
#include "platform/terminal/charset.h"

namespace dialdex::platform {

class Renderer {
 public:
  explicit Renderer(Charset charset) : charset_(charset) {}

  // The bytes that bring the terminal from what it shows to `state`; the
  // shadow then holds `state`. Empty when nothing changed.
  std::string Render(const ScreenState& state);

  // What the terminal shows is unknown: the next Render repaints in full.
  void Invalidate();

  Charset charset() const { return charset_; }

  // Two cells look alike on the terminal: a blank shows only its background.
  static bool LooksSame(const Cell& a, const Cell& b);

 private:
  std::string Draw(const ScreenState& state);

  Charset charset_;
  std::optional<ScreenGrid> shadow_;  // nothing until the first full clear
  std::optional<std::uint8_t> pen_;   // attribute the terminal writes with
  int column_ = 0, row_ = 0;          // terminal cursor; 0 when unknown
};

}  // namespace dialdex::platform
