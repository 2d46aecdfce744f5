#pragma once
// The screen unit tests draw on and read back: a Crt on scripted keys with
// no wire behind it and its delays not slept.
#include <string>

#include "platform/terminal/crt.h"
#include "platform/terminal/screen.h"
#include "support/screen_text.h"
#include "support/scripted_keys.h"

namespace dialdex::test_support {

struct ScreenOnKeys {
  ScriptedKeys keys;
  platform::Crt crt{keys, nullptr, platform::CrtOptions{[](int) {}}};

  // Columns from..to of a row, as CP437 bytes.
  std::string Row(int row, int from = 1, int to = platform::kScreenColumns) const {
    return ScreenRow(crt.Screen(), row, from, to);
  }
};

}  // namespace dialdex::test_support
