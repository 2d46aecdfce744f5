#pragma once
// Direct video memory, as dialdex-config writes its two title lines.
#include <cstdint>
#include <string_view>

#include "platform/terminal/crt.h"
#include "platform/pc/machine.h"

namespace dialdex::toolkit {

struct VideoSettings {
  std::uint16_t videoSegment = 0xB800;
  std::uint16_t pageOffset = 0;
  bool snowCheck = false;
};

// Asks the video BIOS (INT 10h) for the mode and adapter.
VideoSettings InitVideo(platform::Machine& machine);
std::uint8_t TextAttr(int foreground, int background);
// Cells straight into the screen; the cursor does not move, the window is
// ignored, and on a CGA each cell waits for the retrace (port 3DAh).
void FastWrite(platform::Crt& crt, platform::Machine& machine, const VideoSettings& video, int column, int row,
               std::uint8_t attr, std::string_view text);
// Column 40 - length div 2.
void WriteCentredDirect(platform::Crt& crt, platform::Machine& machine, const VideoSettings& video, int row,
                        int foreground, int background, std::string_view text);

}  // namespace dialdex::toolkit
