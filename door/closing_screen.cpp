/*
 * Draws a four-row note box from row 3 of a cleared screen, switching colours between the white
 * frame and its text.
 */
#include "door/closing_screen.h"

#include <string>

#include "door/screen_layout.h"

namespace dialdex::door {
namespace {

// Both text rows must fill exactly these 67 columns or the right edge breaks: the first is 1 + 5 +
// 61 characters, the second one string of 67.
constexpr std::size_t kInnerWidth = 67;

std::string Edge(char left, char right) {
  std::string line = "    ";
  line += left;
  line.append(kInnerWidth, '\xC4');
  line += right;
  return line;
}

}  // namespace

void ShowClosingScreen(platform::Crt& crt) {
  crt.ClrScr();
  crt.WriteLn();
  crt.WriteLn();

  crt.TextColor(kWhite);
  crt.WriteLn(Edge('\xD6', '\xB7'));

  crt.Write("    \xBA ");
  crt.TextColor(kYellow);
  crt.Write("NOTE:");
  crt.TextColor(kLightCyan);
  crt.Write(" The Sysop cannot be held responsible for incorrect entries. ");
  crt.TextColor(kWhite);
  crt.WriteLn("\xBA");

  crt.Write("    \xBA");
  crt.TextColor(kLightCyan);
  crt.Write(" If you see an entry that is incorrect, please inform the Sysop.   ");
  crt.TextColor(kWhite);
  crt.WriteLn("\xBA");

  crt.WriteLn(Edge('\xD3', '\xBD'));

  crt.TextColor(kWhite);
  crt.TextBackground(kBlack);
  crt.Delay(400);
  crt.GotoXY(1, 10);
}

}  // namespace dialdex::door
