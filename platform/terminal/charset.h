#pragma once
// Code page 437 on the wire: the glyph each byte stands for, as UTF-8 for
// Linux terminal emulators or as a raw byte for BBS terminals.
#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

#include "platform/terminal/terminal_settings.h"

namespace dialdex::platform {

enum class Charset { kCp437, kUtf8 };

// DIALDEX_CHARSET=cp437|utf8; DIALDEX_CHARSET=terminal: by the caller's
// terminal type (see terminal_type.h); else UTF-8 when the locale names it.
Charset CharsetOf(const TerminalSettings& settings, std::string_view terminalType = {});

// DIALDEX_CHARSET=terminal: the line should find out the caller's terminal
// type before the first screen.
bool CharsetFollowsTerminal(const TerminalSettings& settings);

// The glyph of a CP437 byte as UTF-8. Every byte has one, including the
// pictures of 01h-1Fh and 7Fh; 0 shows as a blank. Inline: the renderer asks
// for every cell it weighs.
extern const std::array<std::string_view, 256> kCp437Glyphs;
inline std::string_view Cp437Glyph(std::uint8_t ch) { return kCp437Glyphs[ch]; }

// The byte to send a BBS terminal for a CP437 glyph. The bytes a terminal
// would act on (below 20h, 7Fh) become a visible look-alike instead, and FFh
// (a blank that telnet would take as IAC) becomes a space.
std::uint8_t Cp437WireByte(std::uint8_t ch);

// The CP437 byte showing a Unicode character, when there is one. Only
// printable glyphs count: the pictures of the control bytes map to nothing,
// so typed text can never turn into a control key.
std::optional<std::uint8_t> Cp437FromUnicode(char32_t codePoint);

}  // namespace dialdex::platform
