/*
 * Takes a character's length from its lead byte, gathers six bits per continuation byte, then
 * checks the value's range.
 */
#include "platform/pc/utf8_char.h"

namespace dialdex::platform {
namespace {

// Length of the sequence a lead byte opens, 0 for a byte that opens none.
std::size_t SequenceLength(unsigned char lead) {
  if (lead < 0x80) return 1;
  if (lead >= 0xC2 && lead <= 0xDF) return 2;
  if (lead >= 0xE0 && lead <= 0xEF) return 3;
  if (lead >= 0xF0 && lead <= 0xF4) return 4;
  return 0;
}

}  // namespace

std::size_t Utf8CharAt(std::string_view text, std::size_t at, char32_t* cp) {
  if (at >= text.size()) return 0;
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[at + i]); };
  const std::size_t n = SequenceLength(byte(0));
  if (n == 0 || n > text.size() - at) return 0;
  if (n == 1) {
    *cp = byte(0);
    return 1;
  }
  // The mask keeps the lead's payload: for E2 82 AC, n is 3, the mask 0x0F, and value grows 0x2,
  // 0x82, 0x20AC.
  char32_t value = byte(0) & (0x7F >> n);
  for (std::size_t i = 1; i < n; ++i) {
    if ((byte(i) & 0xC0) != 0x80) return 0;
    value = (value << 6) | (byte(i) & 0x3F);
  }
  // Indexed by length: E0 80 80 decodes to 0, below 0x800, and is refused.
  static constexpr char32_t kSmallest[] = {0, 0, 0x80, 0x800, 0x10000};
  if (value < kSmallest[n] || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) return 0;
  *cp = value;
  return n;
}

}  // namespace dialdex::platform
