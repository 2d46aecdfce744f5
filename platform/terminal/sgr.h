#pragma once
// Colours for an ANSI BBS terminal: SGR 0, 1, 5, 30-37 and 40-47 only.
// Bright and blink go off only with a reset (0), after which the rest of the
// attribute is sent again.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace dialdex::platform {

inline int Background(std::uint8_t attr) { return (attr >> 4) & 7; }

// The SGR that turns the terminal's pen from `from` (nothing: not known) into
// `to`, naming only what changes; empty when nothing does.
std::string Sgr(std::optional<std::uint8_t> from, std::uint8_t to);
// How many bytes that SGR takes.
std::size_t SgrSize(std::optional<std::uint8_t> from, std::uint8_t to);

}  // namespace dialdex::platform
