/*
 * Rewrites text byte by byte so that control bytes show as printable pairs.
 */
#include "platform/pc/log_text.h"

namespace dialdex::platform {

std::string VisibleText(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    // Where char is signed, bytes from 128 up would be negative and pass for control bytes.
    const auto byte = static_cast<unsigned char>(c);
    if (byte == '^') {
      out += "^^";
    } else if (byte < 32) {
      out += '^';
      out += static_cast<char>(byte + 64);
    } else if (byte == 127) {
      out += "^?";
    } else {
      out += c;
    }
  }
  return out;
}

}  // namespace dialdex::platform
