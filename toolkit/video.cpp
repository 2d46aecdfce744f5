#include "toolkit/video.h"

#include <algorithm>

namespace dialdex::toolkit {

namespace {

constexpr std::uint16_t kCgaStatusPort = 0x3DA;
constexpr std::uint8_t kVerticalRetrace = 0x08;
constexpr std::uint8_t kDisplayInactive = 0x01;

bool HasEgaOrVga(platform::Machine& machine) {
  platform::Registers regs;
  regs.ax = 0x1C00;  // video state buffer size: VGA only
  regs.cx = 7;
  machine.Intr(0x10, regs);
  if (regs.al() == 0x1C) return true;

  regs = {};
  regs.set_ah(0x12);  // video addressing: VGA and MCGA
  regs.set_bl(0x32);
  machine.Intr(0x10, regs);
  if (regs.al() == 0x12) return true;

  regs = {};
  regs.set_ah(0x12);  // EGA information: an EGA fills in CX
  regs.set_bl(0x10);
  regs.cx = 0xFFFF;
  machine.Intr(0x10, regs);
  return regs.cx != 0xFFFF;
}

// A CGA shows snow when its memory is written outside the retrace.
void WaitForRetrace(platform::Machine& machine) {
  if (machine.InPort(kCgaStatusPort) & kVerticalRetrace) return;
  while (machine.InPort(kCgaStatusPort) & kDisplayInactive) {
  }
  while (!(machine.InPort(kCgaStatusPort) & kDisplayInactive)) {
  }
}

}  // namespace

VideoSettings InitVideo(platform::Machine& machine) {
  VideoSettings video;
  platform::Registers regs;
  regs.set_ah(0x0F);  // current video mode
  machine.Intr(0x10, regs);
  if (regs.al() == 7) {
    video.videoSegment = 0xB000;
    video.snowCheck = false;
  } else {
    video.videoSegment = 0xB800;
    video.snowCheck = !HasEgaOrVga(machine);
  }
  video.pageOffset = 0;
  return video;
}

std::uint8_t TextAttr(int foreground, int background) {
  return static_cast<std::uint8_t>((background * 16 + foreground) & 0xFF);
}

void FastWrite(platform::Crt& crt, platform::Machine& machine, const VideoSettings& video, int column, int row,
               std::uint8_t attr, std::string_view text) {
  // Cells are consecutive in video memory, so a text running past column 80
  // goes on at the start of the next row.
  int cell = (row - 1) * platform::kScreenColumns + (column - 1);
  for (char c : text) {
    int r = cell / platform::kScreenColumns + 1;
    int col = cell % platform::kScreenColumns + 1;
    if (video.snowCheck) {
      machine.DisableInterrupts();
      WaitForRetrace(machine);
      crt.PokeCell(col, r, static_cast<std::uint8_t>(c), attr);
      machine.EnableInterrupts();
    } else {
      crt.PokeCell(col, r, static_cast<std::uint8_t>(c), attr);
    }
    ++cell;
  }
}

void WriteCentredDirect(platform::Crt& crt, platform::Machine& machine, const VideoSettings& video, int row,
                        int foreground, int background, std::string_view text) {
  if (text.size() > 80) text = text.substr(0, 80);
  // An 80-character text would start at column 0, before the row: keep it on it.
  int column = std::max(1, 40 - static_cast<int>(text.size()) / 2);
  FastWrite(crt, machine, video, column, row, TextAttr(foreground, background), text);
}

}  // namespace dialdex::toolkit
