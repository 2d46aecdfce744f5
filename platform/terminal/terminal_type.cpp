#include "platform/terminal/terminal_type.h"

#include <array>
#include <string>

namespace dialdex::platform {
namespace {

// Beginnings of the types Linux terminal emulators announce. "vt" covers
// vt100 to vt520 as set by emulators that take UTF-8 all the same.
constexpr std::array<std::string_view, 16> kUtf8Types = {
    "xterm", "linux", "screen", "tmux", "vt",     "rxvt",  "putty",   "foot",
    "alacritty", "kitty", "konsole", "gnome", "st-", "wezterm", "eterm", "contour",
};

std::string Lower(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
  return out;
}

}  // namespace

Charset CharsetForTerminalType(std::string_view type) {
  const std::string lower = Lower(type);
  for (std::string_view prefix : kUtf8Types)
    if (lower.starts_with(prefix)) return Charset::kUtf8;
  return Charset::kCp437;
}

}  // namespace dialdex::platform
