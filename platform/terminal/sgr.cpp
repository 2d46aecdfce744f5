#include "platform/terminal/sgr.h"

namespace dialdex::platform {
namespace {

// PC colour numbers have blue in bit 0 and red in bit 2; ANSI the other way.
int AnsiColour(int pc) { return ((pc & 1) << 2) | (pc & 2) | ((pc & 4) >> 2); }

}  // namespace

std::string Sgr(std::optional<std::uint8_t> from, std::uint8_t to) {
  if (from && *from == to) return {};  // asked for every cell drawn
  const bool bright = (to & 0x08) != 0, blink = (to & 0x80) != 0;
  const std::string fg = std::to_string(30 + AnsiColour(to & 7));
  const std::string bg = std::to_string(40 + AnsiColour(Background(to)));
  if (!from || ((*from & 0x08) && !bright) || ((*from & 0x80) && !blink)) {
    return std::string("\x1b[0;") + (bright ? "1;" : "") + (blink ? "5;" : "") + fg + ";" + bg + "m";
  }
  std::string params;
  auto add = [&](const std::string& p) { params += (params.empty() ? "" : ";") + p; };
  if (bright && !(*from & 0x08)) add("1");
  if (blink && !(*from & 0x80)) add("5");
  if ((*from & 7) != (to & 7)) add(fg);
  if (Background(*from) != Background(to)) add(bg);
  return params.empty() ? std::string() : "\x1b[" + params + "m";
}

}  // namespace dialdex::platform
