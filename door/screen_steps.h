#pragma once
// Screen steps the door's commands share.
#include "door/door_context.h"
#include "door/page_view.h"
#include "toolkit/screen_helpers.h"

namespace dialdex::door {

// Row 23 holds the command bar, every prompt, question and message.
inline constexpr int kBarRow = 23;

inline void ClearBarRow(platform::Crt& crt) {
  crt.GotoXY(1, kBarRow);
  crt.ClrEol();
}

// White on black, clear the list window, draw the current page.
inline void Redraw(DoorContext& ctx) {
  toolkit::ResetColours(ctx.crt);
  ctx.crt.ClrScr();
  ShowPage(ctx);
}

}  // namespace dialdex::door
