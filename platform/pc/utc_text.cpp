#include "platform/pc/utc_text.h"

namespace dialdex::platform {

std::string UtcText(std::time_t when, const char* format) {
  std::tm t{};
  gmtime_r(&when, &t);
  char text[64];
  // 0 is a text that did not fit, whose bytes strftime leaves undefined.
  const std::size_t n = std::strftime(text, sizeof text, format, &t);
  return std::string(text, n);
}

}  // namespace dialdex::platform
