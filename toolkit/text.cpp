#include "toolkit/text.h"

#include <string>

#include "platform/pc/dos_file.h"

namespace dialdex::toolkit {

std::string_view TrimBlanks(std::string_view text) {
  const auto first = text.find_first_not_of(' ');
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

std::string IntToText(std::int32_t value) { return std::to_string(value); }

namespace {

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

}  // namespace

std::int16_t TextToInt(std::string_view text) {
  std::size_t pos = 0;
  while (pos < text.size() && text[pos] == ' ') ++pos;

  bool negative = false;
  if (pos < text.size() && (text[pos] == '+' || text[pos] == '-')) {
    negative = text[pos] == '-';
    ++pos;
  }

  bool hex = pos < text.size() && text[pos] == '$';
  if (hex) ++pos;
  if (pos >= text.size()) return 0;  // no digits where they belong

  // Built in 32 bits: a decimal value above the signed maximum, or a hex
  // value wider than 32 bits, makes the whole text bad.
  std::uint64_t value = 0;
  for (; pos < text.size(); ++pos) {
    if (hex) {
      int digit = HexDigit(text[pos]);
      if (digit < 0) return 0;
      value = value * 16 + static_cast<std::uint64_t>(digit);
      if (value > 0xFFFFFFFFull) return 0;
    } else {
      char c = text[pos];
      if (c < '0' || c > '9') return 0;  // a trailing blank counts as bad too
      value = value * 10 + static_cast<std::uint64_t>(c - '0');
      if (value > 0x7FFFFFFFull) return 0;
    }
  }

  auto word = static_cast<std::uint32_t>(value);
  if (negative) word = 0u - word;
  return static_cast<std::int16_t>(static_cast<std::uint16_t>(word & 0xFFFFu));
}

bool FileExists(std::string_view dosName) { return platform::FindFirst(dosName); }

}  // namespace dialdex::toolkit
