#pragma once
// The ANSI writer behind the terminal: keeps a shadow of what the terminal
// shows and turns a screen state into the fewest bytes that bring it there.
//
// Only sequences every ANSI BBS terminal knows are sent: CSI r;c H, CSI n
// A/B/C/D, CR, LF (never on row 25), CSI K, CSI 2J (followed by a CSI H, as
// terminals differ on where 2J leaves the cursor), CSI @, and SGR 0, 1, 5,
// 30-37, 40-47.
#include <cstdint>
#include <string>

#include "platform/terminal/charset.h"
#include "platform/terminal/screen.h"
#include "platform/terminal/wire_writer.h"

namespace dialdex::platform {

class Renderer {
 public:
  explicit Renderer(Charset charset) : charset_(charset), wire_(charset) {}

  // The bytes that bring the terminal from what it shows to `state`; the
  // shadow then holds `state`. Empty when nothing changed.
  std::string Render(const ScreenState& state);

  // What the terminal shows is unknown: the next Render repaints in full.
  void Invalidate();

  Charset charset() const { return charset_; }

  // Two cells look alike on the terminal: a blank shows only its background.
  static bool LooksSame(const Cell& a, const Cell& b);

 private:
  bool ShowsAlready(const ScreenState& state) const;

  Charset charset_;
  WireWriter wire_;  // the terminal as the last Render left it
};

}  // namespace dialdex::platform
