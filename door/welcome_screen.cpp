/*
 * Builds the logo and draws the welcome screen around it. The art is converted from UTF-8 to
 * CP437, indented and padded on first use, then kept for later calls. ShowWelcomeScreen writes
 * from the top down and only then jumps to the bar row for its prompt.
 */
#include "door/welcome_screen.h"

#include <string_view>

#include "door/screen_layout.h"

namespace dialdex::door {
namespace {

// Drawn in UTF-8 for the eye; turned into CP437 once.
constexpr std::array<std::string_view, 8> kLogoArt = {
    "┌──────┐    ┌───┐   ┌───────┐   ┌─┐        ┌──────┐    ┌──────┐   ┌─┐   ┌─┐",
    "│ ┌──┐ └┐   └┐ ┌┘   │ ┌───┐ │   │ │        │ ┌──┐ └┐   │ ┌────┘   │ └┐ ┌┘ │",
    "│ │  └┐ │    │ │    │ │   │ │   │ │        │ │  └┐ │   │ └──┐     └┐ └─┘ ┌┘",
    "│ │   │ │    │ │    │ └───┘ │   │ │        │ │   │ │   │ ┌──┘      └┐   ┌┘ ",
    "│ │   │ │    │ │    │ ┌───┐ │   │ │        │ │   │ │   │ │         ┌┘   └┐ ",
    "│ │  ┌┘ │    │ │    │ │   │ │   │ │        │ │  ┌┘ │   │ │        ┌┘ ┌─┐ └┐",
    "│ └──┘ ┌┘   ┌┘ └┐   │ │   │ │   │ └────┐   │ └──┘ ┌┘   │ └────┐   │ ┌┘ └┐ │",
    "└──────┘    └───┘   └─┘   └─┘   └──────┘   └──────┘    └──────┘   └─┘   └─┘",
};

// The six box characters the art uses, as UTF-8 and as CP437.
struct BoxGlyph {
  std::string_view utf8;
  char cp437;
};
constexpr BoxGlyph kBoxGlyphs[] = {
    {"┌", '\xDA'}, {"─", '\xC4'}, {"┐", '\xBF'}, {"│", '\xB3'}, {"└", '\xC0'}, {"┘", '\xD9'},
};

// Each turn removes at least one byte, so the loop ends. A box character is three bytes in UTF-8
// and is taken off whole, becoming one byte of output.
std::string ToCp437(std::string_view art) {
  std::string out;
  while (!art.empty()) {
    bool matched = false;
    for (const BoxGlyph& g : kBoxGlyphs) {
      if (art.starts_with(g.utf8)) {
        out += g.cp437;
        art.remove_prefix(g.utf8.size());
        matched = true;
        break;
      }
    }
    // Blanks come through here unchanged. A character missing from kBoxGlyphs would be copied byte
    // by byte and take up several columns, so new art needs its glyphs in the table.
    if (!matched) {
      out += art.front();
      art.remove_prefix(1);
    }
  }
  return out;
}

constexpr std::size_t kLogoWidth = 79;
constexpr std::string_view kLogoIndent = "  ";

}  // namespace

const std::array<std::string, 8>& WelcomeLogo() {
  // A local static: the lambda runs on the first call only, and the returned reference stays valid
  // afterwards.
  static const std::array<std::string, 8> logo = [] {
    std::array<std::string, 8> lines;
    for (std::size_t i = 0; i < lines.size(); ++i) {
      std::string line = std::string(kLogoIndent) + ToCp437(kLogoArt[i]);
      // Must follow the conversion, when one byte is one column. The top line has 75 columns, 77
      // with the indent, and gains two blanks; as UTF-8 its 75 characters are 169 bytes and would
      // be cut.
      line.resize(kLogoWidth, ' ');
      lines[i] = line;
    }
    return lines;
  }();
  return logo;
}

void ShowWelcomeScreen(platform::Crt& crt) {
  // The background stays whatever the console had at start-up until the end.
  crt.ClrScr();
  crt.WriteLn();
  crt.WriteLn();
  crt.TextColor(kYellow);
  crt.WriteLn("                                Welcome to...");
  crt.WriteLn();
  crt.TextColor(kLightGreen);
  for (const std::string& line : WelcomeLogo()) crt.WriteLn(line);
  crt.WriteLn();
  crt.TextColor(kWhite);
  crt.WriteLn("                    - The BBS List Door for Searchlight! -");
  // The tagline stands on row 14, so these four line ends pass rows 15 to 18.
  for (int row = 15; row <= 18; ++row) crt.WriteLn();
  crt.TextColor(kWhite);
  crt.TextBackground(kBlack);
  crt.GotoXY(1, kBarRow);
  crt.Write("Press Any Key...");
}

}  // namespace dialdex::door
