#pragma once
// The single-line input field of both programs. Letters are upper-cased; the
// edit ends only on Enter.
#include <string>
#include <string_view>

#include "platform/terminal/crt.h"

namespace dialdex::toolkit {

// Printable ASCII.
void EditText(platform::Crt& crt, int maxLength, std::string& value, std::string_view initial, int foreground,
              int background, int column, int row);
// Blanks and digits.
void EditDigits(platform::Crt& crt, int maxLength, std::string& value, std::string_view initial, int foreground,
                int background, int column, int row);

}  // namespace dialdex::toolkit
