#pragma once
#include <string_view>

#include "platform/terminal/crt.h"

namespace dialdex::door {

// Asks on row 23 until the caller types a number from 0 to upper; 0 gives up.
int PromptNumber(platform::Crt& crt, std::string_view lead, int upper);

}  // namespace dialdex::door
