/*
 * Makes text fit for a one-line log entry. Both public functions walk their input once and hand
 * bytes below 80h to AppendAscii, so the caret and backslash rules are the same for either. They
 * differ above that: VisibleText judges single bytes, while VisibleUtf8 asks Utf8CharAt for whole
 * characters.
 */
#include "platform/pc/log_text.h"

#include <cstdint>

#include "platform/pc/utf8_char.h"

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
    // Adding 64 lands on the matching letter: a tab, 9, gives 73 and shows as ^I.
    out += static_cast<char>(byte + 64);
  } else if (byte == 127) {
    out += "^?";
  } else {
    out += text[i];
  }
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
    const std::size_t n = Utf8CharAt(text, i, &cp);
    // n is 0 where no well-formed character starts; one byte is then shown and skipped, so the
    // loop still advances. U+009B, stored as C2 9B, shows as \xC2\x9B.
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
