/*
 * Draws centred text and puts the plain colours back, so later output starts from known colours.
 */
#include "toolkit/screen_helpers.h"

#include "toolkit/colour_roles.h"

namespace dialdex::toolkit {

void ResetColours(platform::Crt& crt) {
  crt.TextColor(kPlainText.text);
  crt.TextBackground(kPlainText.background);
  crt.WriteChar(0);
}

void WriteCentred(platform::Crt& crt, std::string_view text, int row, int foreground, int background) {
  if (text.size() > 80) text = text.substr(0, 80);
  // Seven characters start at (80 - 7) / 2 + 1 = 37; the cut to 80 keeps the column at least 1.
  int column = (80 - static_cast<int>(text.size())) / 2 + 1;
  crt.GotoXY(column, row);
  crt.TextColor(foreground);
  crt.TextBackground(background);
  crt.WriteData(text);
  crt.TextColor(kPlainText.text);
  crt.TextBackground(kPlainText.background);
}

}  // namespace dialdex::toolkit
