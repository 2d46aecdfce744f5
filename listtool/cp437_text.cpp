/*
 * Converts between CP437 bytes and UTF-8 characters and finds where UTF-8 is broken. Both walks
 * over UTF-8 advance by the length Utf8CharAt returns, and a length of 0 stops them.
 */
#include "listtool/cp437_text.h"

#include <cstdint>
#include <cstdio>

#include "platform/pc/utf8_char.h"
#include "platform/terminal/charset.h"

namespace dialdex::listtool {

std::string Cp437ToUtf8(std::string_view cp437) {
  std::string out;
  out.reserve(cp437.size());
  // The cast keeps bytes from 0x80 up from going negative where char is signed.
  for (char c : cp437) out += platform::Cp437Glyph(static_cast<std::uint8_t>(c));
  return out;
}

std::optional<std::size_t> FirstBadUtf8(std::string_view text) {
  std::size_t at = 0;
  while (at < text.size()) {
    char32_t cp = 0;
    const std::size_t n = platform::Utf8CharAt(text, at, &cp);
    if (n == 0) return at;
    at += n;
  }
  return std::nullopt;
}

Cp437Conversion Utf8ToCp437(std::string_view utf8) {
  Cp437Conversion result;
  std::size_t at = 0;
  while (at < utf8.size()) {
    char32_t cp = 0;
    std::size_t n = platform::Utf8CharAt(utf8, at, &cp);
    if (n == 0) {  // callers check first; a stray byte cannot be held either
      result.unmappable = static_cast<unsigned char>(utf8[at]);
      return result;
    }
    const std::optional<std::uint8_t> byte = platform::Cp437FromUnicode(cp);
    if (!byte) {
      // cp437 still holds the part converted so far, so unmappable must be tested before it is
      // used.
      result.unmappable = cp;
      return result;
    }
    result.cp437 += static_cast<char>(*byte);
    at += n;
  }
  return result;
}

std::string CodePointName(char32_t codePoint) {
  char text[16];
  // Pads to four digits; even eight fit the buffer.
  std::snprintf(text, sizeof text, "U+%04X", static_cast<unsigned>(codePoint));
  return text;
}

}  // namespace dialdex::listtool
