#include "listtool/cp437_text.h"

#include <cstdint>
#include <cstdio>

#include "platform/terminal/charset.h"

namespace dialdex::listtool {
namespace {

// Length of the sequence a lead byte opens, 0 for a byte that opens none.
std::size_t SequenceLength(unsigned char lead) {
  if (lead < 0x80) return 1;
  if (lead >= 0xC2 && lead <= 0xDF) return 2;
  if (lead >= 0xE0 && lead <= 0xEF) return 3;
  if (lead >= 0xF0 && lead <= 0xF4) return 4;
  return 0;
}

// Decodes the sequence at text[at]; 0 length when it is not well formed
// (overlong forms, surrogates and values past U+10FFFF included).
std::size_t Decode(std::string_view text, std::size_t at, char32_t* out) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[at + i]); };
  const std::size_t n = SequenceLength(byte(0));
  if (n == 0 || at + n > text.size()) return 0;
  if (n == 1) {
    *out = byte(0);
    return 1;
  }
  char32_t cp = byte(0) & (0x7F >> n);
  for (std::size_t i = 1; i < n; ++i) {
    if ((byte(i) & 0xC0) != 0x80) return 0;
    cp = (cp << 6) | (byte(i) & 0x3F);
  }
  static constexpr char32_t kSmallest[] = {0, 0, 0x80, 0x800, 0x10000};
  if (cp < kSmallest[n] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
  *out = cp;
  return n;
}

}  // namespace

std::string Cp437ToUtf8(std::string_view cp437) {
  std::string out;
  out.reserve(cp437.size());
  for (char c : cp437) out += platform::Cp437Glyph(static_cast<std::uint8_t>(c));
  return out;
}

std::optional<std::size_t> FirstBadUtf8(std::string_view text) {
  std::size_t at = 0;
  while (at < text.size()) {
    char32_t cp = 0;
    const std::size_t n = Decode(text, at, &cp);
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
    std::size_t n = Decode(utf8, at, &cp);
    if (n == 0) {  // callers check first; a stray byte cannot be held either
      result.unmappable = static_cast<unsigned char>(utf8[at]);
      return result;
    }
    const std::optional<std::uint8_t> byte = platform::Cp437FromUnicode(cp);
    if (!byte) {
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
  std::snprintf(text, sizeof text, "U+%04X", static_cast<unsigned>(codePoint));
  return text;
}

}  // namespace dialdex::listtool
