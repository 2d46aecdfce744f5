#include "platform/pc/log_text.h"

#include <cstdint>

namespace dialdex::platform {
namespace {

void AppendHex(std::string& out, unsigned char byte) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  out += "\\x";
  out += kHex[byte >> 4];
  out += kHex[byte & 15];
}

// One byte below 80h as both functions show it.
void AppendAscii(std::string& out, std::string_view text, std::size_t i) {
  const auto byte = static_cast<unsigned char>(text[i]);
  if (byte == '^') {
    out += "^^";
  } else if (byte == '\\' && i + 1 < text.size() && text[i + 1] == 'x') {
    out += "\\\\";
  } else if (byte < 32) {
    out += '^';
    out += static_cast<char>(byte + 64);
  } else if (byte == 127) {
    out += "^?";
  } else {
    out += text[i];
  }
}

// Length of the well-formed UTF-8 character at text[at], 0 when there is none
// (a stray byte, an overlong form, a surrogate, past U+10FFFF).
std::size_t Utf8Length(std::string_view text, std::size_t at, char32_t* cp) {
  const auto b = [&](std::size_t i) { return static_cast<unsigned char>(text[at + i]); };
  std::size_t n = 0;
  if (b(0) >= 0xC2 && b(0) <= 0xDF) n = 2;
  else if (b(0) >= 0xE0 && b(0) <= 0xEF) n = 3;
  else if (b(0) >= 0xF0 && b(0) <= 0xF4) n = 4;
  if (n == 0 || at + n > text.size()) return 0;
  char32_t value = b(0) & (0x7F >> n);
  for (std::size_t i = 1; i < n; ++i) {
    if ((b(i) & 0xC0) != 0x80) return 0;
    value = (value << 6) | (b(i) & 0x3F);
  }
  static constexpr char32_t kSmallest[] = {0, 0, 0x80, 0x800, 0x10000};
  if (value < kSmallest[n] || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) return 0;
  *cp = value;
  return n;
}

}  // namespace

std::string VisibleText(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto byte = static_cast<unsigned char>(text[i]);
    if (byte < 0x80) AppendAscii(out, text, i);
    else if (byte <= 0x9F) AppendHex(out, byte);
    else out += text[i];
  }
  return out;
}

std::string VisibleUtf8(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    if (static_cast<unsigned char>(text[i]) < 0x80) {
      AppendAscii(out, text, i++);
      continue;
    }
    char32_t cp = 0;
    const std::size_t n = Utf8Length(text, i, &cp);
    if (n == 0 || cp <= 0x9F) {
      for (std::size_t k = 0; k < (n == 0 ? 1 : n); ++k) AppendHex(out, static_cast<unsigned char>(text[i + k]));
      i += n == 0 ? 1 : n;
      continue;
    }
    out.append(text.substr(i, n));
    i += n;
  }
  return out;
}

}  // namespace dialdex::platform
