#pragma once
// Screen steps the door's commands share.
#include "door/door_context.h"
#include "door/page_view.h"
#include "door/screen_layout.h"
#include "toolkit/screen_helpers.h"

namespace dialdex::door {

inline void ClearRow(platform::Crt& crt, int row) {
  crt.GotoXY(1, row);
  crt.ClrEol();
}

inline void ClearBarRow(platform::Crt& crt) { ClearRow(crt, kBarRow); }

// White on black (a blank where the cursor stands), then the row emptied with
// the cursor at its start: the row is ready for a prompt or a message.
inline void PrepareRow(platform::Crt& crt, int row) {
  toolkit::ResetColours(crt);
  ClearRow(crt, row);
}

inline void PrepareBarRow(platform::Crt& crt) { PrepareRow(crt, kBarRow); }

// White on black, clear the list window, load the list and draw the current
// page.
inline void Redraw(DoorContext& ctx) {
  toolkit::ResetColours(ctx.crt);
  ctx.crt.ClrScr();
  ShowFreshPage(ctx);
}

}  // namespace dialdex::door
