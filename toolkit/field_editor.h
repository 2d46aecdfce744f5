#pragma once
// The single-line input field of both programs. Letters are upper-cased; the
// edit ends only on Enter.
#include <string>
#include <string_view>

#include "platform/terminal/crt.h"
#include "toolkit/colour_roles.h"

namespace dialdex::toolkit {

// The colours a field is typed in; every Ins press turns them to kInsertField.
struct FieldStyle {
  int foreground = kTypingField.text;
  int background = kTypingField.background;
};

// Printable ASCII.
void EditText(platform::Crt& crt, int maxLength, std::string& value, std::string_view initial, FieldStyle style,
              int column, int row);
// Blanks and digits.
void EditDigits(platform::Crt& crt, int maxLength, std::string& value, std::string_view initial, FieldStyle style,
                int column, int row);

}  // namespace dialdex::toolkit
