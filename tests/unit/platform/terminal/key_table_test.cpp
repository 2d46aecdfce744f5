// The key table as terminals use it: the rows the decoder's own cases do not
// reach (7~ and 8~, the application-mode cursor keys, a modified ~ key) and
// the CSI-only finals that must stay no key after ESC O.
#include "platform/terminal/key_table.h"

#include <gtest/gtest.h>

#include <optional>
#include <string_view>

using namespace dialdex::platform;

namespace {

struct Row {
  bool ss3;
  char final;
  std::string_view params;
  std::optional<std::uint8_t> scan;
};

TEST(KeyTable, EachFormGivesItsScanCodeAndNoOther) {
  const Row rows[] = {
      {false, '~', "7", 0x47},   {false, '~', "8", 0x4F},   {false, '~', "3;5", 0x53},  // Del with Ctrl
      {false, '~', "1;2", 0x47}, {false, '~', "", std::nullopt}, {false, '~', "9", std::nullopt},
      {false, '~', "16", std::nullopt},  {false, '~', "103", std::nullopt},  // F5, and beyond any key
      {false, 'A', "5", 0x48},   {false, 'Z', "", std::nullopt},                // Shift-Tab
      {true, 'A', "", 0x48},     {true, 'B', "", 0x50},     {true, 'C', "", 0x4D},
      {true, 'D', "", 0x4B},     {true, 'H', "", 0x47},     {true, 'F', "", 0x4F},
      {true, 'K', "", std::nullopt},  {true, '@', "", std::nullopt},  {true, '~', "", std::nullopt},
      {true, 'P', "", std::nullopt},  // F1
  };
  for (const Row& row : rows) {
    const auto scan = row.ss3 ? Ss3Key(row.final) : CsiKey(row.final, row.params);
    EXPECT_EQ(scan, row.scan) << (row.ss3 ? "ESC O " : "ESC [ ") << row.params << row.final;
  }
}

}  // namespace
