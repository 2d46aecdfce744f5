/*
 * Chooses between CP437 bytes and UTF-8 for the terminal and converts characters each way. One
 * glyph table, indexed by CP437 byte, serves both directions: output looks a byte up, and typed
 * input searches the table's upper half for a code point. Raw CP437 output goes through a separate
 * mapping that swaps control bytes for printable ones. The choice itself takes an explicit setting
 * first and falls back on the locale.
 */
#include "platform/terminal/charset.h"

#include "platform/terminal/terminal_type.h"

#include <array>
#include <cstdlib>
#include <string>

namespace dialdex::platform {
namespace {

// Compares with case, hyphens and underscores removed, so "en_US.UTF-8" becomes "enus.utf8" and
// matches.
bool NamesUtf8(std::string_view value) {
  std::string lower;
  // Folds ASCII letters by hand, which does not depend on the process locale as tolower would.
  for (char c : value) {
    if (c != '-' && c != '_') lower += static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  }
  return lower.find("utf8") != std::string::npos;
}


// Index = CP437 byte. 00h is a blank cell, as the video adapter shows it.
constexpr std::array<std::string_view, 256> kGlyphs = {
    " ",  "☺", "☻", "♥", "♦", "♣", "♠", "•", "◘", "○", "◙", "♂", "♀", "♪", "♫", "☼",  //
    "►", "◄", "↕", "‼", "¶", "§", "▬", "↨", "↑", "↓", "→", "←", "∟", "↔", "▲", "▼",  //
    " ",  "!",  "\"", "#",  "$",  "%",  "&",  "'",  "(",  ")",  "*",  "+",  ",",  "-",  ".",  "/",   //
    "0",  "1",  "2",  "3",  "4",  "5",  "6",  "7",  "8",  "9",  ":",  ";",  "<",  "=",  ">",  "?",   //
    "@",  "A",  "B",  "C",  "D",  "E",  "F",  "G",  "H",  "I",  "J",  "K",  "L",  "M",  "N",  "O",   //
    "P",  "Q",  "R",  "S",  "T",  "U",  "V",  "W",  "X",  "Y",  "Z",  "[",  "\\", "]",  "^",  "_",   //
    "`",  "a",  "b",  "c",  "d",  "e",  "f",  "g",  "h",  "i",  "j",  "k",  "l",  "m",  "n",  "o",   //
    "p",  "q",  "r",  "s",  "t",  "u",  "v",  "w",  "x",  "y",  "z",  "{",  "|",  "}",  "~",  "⌂",  //
    "Ç",  "ü",  "é",  "â",  "ä",  "à",  "å",  "ç",  "ê",  "ë",  "è",  "ï",  "î",  "ì",  "Ä",  "Å",   //
    "É",  "æ",  "Æ",  "ô",  "ö",  "ò",  "û",  "ù",  "ÿ",  "Ö",  "Ü",  "¢",  "£",  "¥",  "₧", "ƒ",   //
    "á",  "í",  "ó",  "ú",  "ñ",  "Ñ",  "ª",  "º",  "¿",  "⌐", "¬",  "½",  "¼",  "¡",  "«",  "»",   //
    "░", "▒", "▓", "│", "┤", "╡", "╢", "╖", "╕", "╣", "║", "╗", "╝", "╜", "╛", "┐",  //
    "└", "┴", "┬", "├", "─", "┼", "╞", "╟", "╚", "╔", "╩", "╦", "╠", "═", "╬", "╧",  //
    "╨", "╤", "╥", "╙", "╘", "╒", "╓", "╫", "╪", "┘", "┌", "█", "▄", "▌", "▐", "▀",  //
    "α",  "ß",  "Γ",  "π",  "Σ",  "σ",  "µ",  "τ",  "Φ",  "Θ",  "Ω",  "δ",  "∞", "φ",  "ε",  "∩",  //
    "≡", "±",  "≥", "≤", "⌠", "⌡", "÷",  "≈", "°",  "∙", "·",  "√", "ⁿ", "²",  "■", "\u00A0",  //
};

// Visible stand-ins for the glyphs whose bytes a BBS terminal would execute.
constexpr std::array<std::uint8_t, 32> kControlStandIns = {
    ' ',  'o',  'o',  '*',  '*',  '*',  '*', 0xF9, 0xDB, 'o', 0xDB, 'o', 'o', '*', '*', '*',
    '>',  '<',  0xB3, '!', 'P', 'S', 0xDC, 0xB3, '^', 'v', '>', '<', 0xC0, '-', '^', 'v',
};

// Expects one whole UTF-8 character of one to four bytes and checks nothing; the glyph table's
// entries satisfy that. For "é", C3h A9h, it gives (03h << 6) | 29h = E9h.
char32_t DecodeUtf8(std::string_view s) {
  auto b = [&](std::size_t i) { return static_cast<char32_t>(static_cast<unsigned char>(s[i])); };
  if (s.size() == 1) return b(0);
  if (s.size() == 2) return ((b(0) & 0x1F) << 6) | (b(1) & 0x3F);
  if (s.size() == 3) return ((b(0) & 0x0F) << 12) | ((b(1) & 0x3F) << 6) | (b(2) & 0x3F);
  return ((b(0) & 0x07) << 18) | ((b(1) & 0x3F) << 12) | ((b(2) & 0x3F) << 6) | (b(3) & 0x3F);
}

}  // namespace

const std::array<std::string_view, 256> kCp437Glyphs = kGlyphs;

std::uint8_t Cp437WireByte(std::uint8_t ch) {
  // The table has 32 entries, so this test also bounds the index.
  if (ch < 0x20) return kControlStandIns[ch];
  if (ch == 0x7F) return '^';
  if (ch == 0xFF) return ' ';
  return ch;
}

std::optional<std::uint8_t> Cp437FromUnicode(char32_t codePoint) {
  // ASCII from 20h to 7Eh has the same number in both sets, so no search is needed.
  if (codePoint >= 0x20 && codePoint < 0x7F) return static_cast<std::uint8_t>(codePoint);
  if (codePoint < 0x80) return std::nullopt;
  // Starting at 80h leaves out the pictures of 01h-1Fh and 7Fh: U+263A, the glyph of 01h, finds no
  // byte.
  for (int ch = 0x80; ch <= 0xFF; ++ch) {
    if (DecodeUtf8(kGlyphs[static_cast<std::size_t>(ch)]) == codePoint) return static_cast<std::uint8_t>(ch);
  }
  // A few characters the terminal may send for glyphs it shows alike.
  switch (codePoint) {
    case U'\u03B2': return 0xE1;  // beta for sharp s
    case U'\u2211': return 0xE4;  // n-ary sum for sigma
    default: return std::nullopt;
  }
}

bool CharsetFollowsTerminal(const TerminalSettings& settings) { return settings.charset == "terminal"; }

Charset CharsetOf(const TerminalSettings& settings, std::string_view terminalType) {
  if (!settings.charset.empty()) {
    std::string_view v = settings.charset;
    if (v == "cp437" || v == "CP437") return Charset::kCp437;
    if (NamesUtf8(v)) return Charset::kUtf8;
    if (v == "terminal") return CharsetForTerminalType(terminalType);
  }
  // Reached with no setting, and also with one that matched none of the names above, such as
  // "latin1".
  return NamesUtf8(settings.Locale()) ? Charset::kUtf8 : Charset::kCp437;
}

}  // namespace dialdex::platform
