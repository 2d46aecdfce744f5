#pragma once
// The ANSI writer behind the terminal: keeps a shadow of what the terminal
// shows and turns a screen state into the fewest bytes that bring it there.
//
// Unless the terminal has said it knows more, only sequences every ANSI BBS
// terminal knows are sent: CSI r;c H, CSI n A/B/C/D, CR, LF (never on row
// 25, and only where the column cannot depend on it), CSI K, CSI 2J (followed by a CSI H, as terminals differ on where 2J
// leaves the cursor), CSI @, and SGR 0, 1, 5, 30-37, 40-47. With REP, CHA or
// VPA (TerminalCaps) those go out too where they are shorter.
#include <cstdint>
#include <optional>
#include <string>

#include "platform/terminal/charset.h"
#include "platform/terminal/screen.h"
#include "platform/terminal/wire_writer.h"

namespace dialdex::platform {

class Renderer {
 public:
  explicit Renderer(Charset charset, TerminalCaps caps = {}) : charset_(charset), caps_(caps), wire_(charset, caps) {}

  // What the terminal has said it understands; used from the next Render on.
  void SetCaps(TerminalCaps caps);
  const TerminalCaps& Caps() const { return caps_; }

  // The bytes that bring the terminal from what it shows to `state`; the
  // shadow then holds `state`. Empty when nothing changed.
  std::string Render(const ScreenState& state);

  // As Render, but on a slow line a difference longer than `budget` bytes
  // goes in parts: the changed rows from the top, about `budget` bytes of
  // them, the shadow then holding that part. Call again (with the latest
  // state) until Shows says the terminal shows it. `drewAll`, where given,
  // tells whether these bytes brought the whole state (Shows is then true).
  std::string RenderPart(const ScreenState& state, std::optional<std::size_t> budget, bool* drewAll = nullptr);
  bool Shows(const ScreenState& state) const { return ShowsAlready(state); }
  // Something has been drawn since the start or the last Invalidate.
  bool Known() const { return wire_.Known(); }

  // What the terminal shows is unknown: the next Render repaints in full.
  void Invalidate();

  Charset charset() const { return charset_; }

  // Two cells look alike on the terminal: a blank shows only its background.
  static bool LooksSame(const Cell& a, const Cell& b);

 private:
  bool ShowsAlready(const ScreenState& state) const;

  Charset charset_;
  TerminalCaps caps_;
  WireWriter wire_;  // the terminal as the last Render left it
};

}  // namespace dialdex::platform
