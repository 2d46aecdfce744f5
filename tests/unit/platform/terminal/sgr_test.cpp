#include "platform/terminal/sgr.h"

#include <gtest/gtest.h>

using namespace dialdex::platform;

namespace {

// The size a colour change is weighed by is reckoned apart from its bytes:
// the two must agree for every pen, known or not, and every attribute.
TEST(Sgr, ItsSizeIsTheSizeOfItsBytes) {
  int wrong = 0;
  for (int from = -1; from < 256; ++from) {
    const std::optional<std::uint8_t> pen =
        from < 0 ? std::nullopt : std::optional<std::uint8_t>(static_cast<std::uint8_t>(from));
    for (int to = 0; to < 256; ++to) {
      const auto attr = static_cast<std::uint8_t>(to);
      if (SgrSize(pen, attr) == Sgr(pen, attr).size()) continue;
      ADD_FAILURE() << "from " << from << " to " << to << ": " << SgrSize(pen, attr) << " against \""
                    << Sgr(pen, attr).substr(1) << "\"";
      if (++wrong > 5) return;
    }
  }
}

}  // namespace
