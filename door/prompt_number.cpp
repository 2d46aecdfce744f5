#include "door/prompt_number.h"

#include <string>

#include "door/screen_steps.h"
#include "toolkit/field_editor.h"
#include "toolkit/text.h"

namespace dialdex::door {

int PromptNumber(platform::Crt& crt, std::string_view lead, int upper) {
  // Nothing to choose from (an empty list): give up without asking.
  if (upper < 1) return 0;
  int value = -1;
  while (value < 0 || value > upper) {
    ClearBarRow(crt);
    crt.Write(lead);
    crt.Write(std::to_string(upper));
    crt.Write("], 0 to Quit:");
    std::string typed;
    toolkit::EditDigits(crt, 3, typed, "", kFieldStyle, crt.WhereX() + 1, crt.WhereY());
    crt.TextBackground(kBlack);
    // Blanks and digits only, so never negative; a text that does not
    // convert reads as 0, which gives up.
    value = toolkit::TextToInt(typed);
  }
  return value;
}

}  // namespace dialdex::door
