#include "toolkit/video.h"

#include <algorithm>

#include "toolkit/colour_roles.h"

namespace dialdex::toolkit {

void FastWrite(platform::Crt& crt, int column, int row, std::uint8_t attr, std::string_view text) {
  int cell = (row - 1) * platform::kScreenColumns + (column - 1);
  for (char c : text) {
    crt.PokeCell(cell % platform::kScreenColumns + 1, cell / platform::kScreenColumns + 1,
                 static_cast<std::uint8_t>(c), attr);
    ++cell;
  }
}

void WriteCentredDirect(platform::Crt& crt, int row, int foreground, int background, std::string_view text) {
  if (text.size() > 80) text = text.substr(0, 80);
  // An 80-character text would start at column 0, before the row: keep it on it.
  int column = std::max(1, 40 - static_cast<int>(text.size()) / 2);
  FastWrite(crt, column, row, ColourPair{foreground, background}.Attribute(), text);
}

}  // namespace dialdex::toolkit
