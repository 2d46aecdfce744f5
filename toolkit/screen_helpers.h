#pragma once
// Small screen steps most screens share.
#include <string_view>

#include "platform/terminal/crt.h"

namespace dialdex::toolkit {

// Colour 15 on 0, then one character of code 0 written at the cursor.
void ResetColours(platform::Crt& crt);
// The text (at most 80 characters) at column (80 - length) div 2 + 1 of the
// row in the given colours, then colours 15 on 0. The text is data.
void WriteCentred(platform::Crt& crt, std::string_view text, int row, int foreground, int background);

}  // namespace dialdex::toolkit
