#pragma once
// Direct video writes, as dialdex-config writes its two title lines: cells
// straight into the screen model, past the window and without moving the
// cursor.
#include <cstdint>
#include <string_view>

#include "platform/terminal/crt.h"

namespace dialdex::toolkit {

// A text running past column 80 goes on at the start of the next row, as
// consecutive cells of video memory do.
void FastWrite(platform::Crt& crt, int column, int row, std::uint8_t attr, std::string_view text);
// Column 40 - length div 2.
void WriteCentredDirect(platform::Crt& crt, int row, int foreground, int background, std::string_view text);

}  // namespace dialdex::toolkit
