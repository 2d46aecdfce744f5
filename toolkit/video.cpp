#include "toolkit/video.h"

#include <algorithm>

namespace dialdex::toolkit {

std::uint8_t TextAttr(int foreground, int background) {
  return static_cast<std::uint8_t>((background * 16 + foreground) & 0xFF);
}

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
  FastWrite(crt, column, row, TextAttr(foreground, background), text);
}

}  // namespace dialdex::toolkit
