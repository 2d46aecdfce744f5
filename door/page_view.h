#pragma once
#include <string>
#include <string_view>

#include "door/door_context.h"
#include "door/list_frame.h"
#include "door/screen_layout.h"

namespace dialdex::door {

// The list file read as it is now (other nodes' changes included) and sorted
// by name, the pages recounted. File errors end the door with their run-time
// error.
void LoadShownList(DoorContext& ctx);
// The list screen for the current page, drawn from the list in hand.
void ShowPage(DoorContext& ctx);
// What every redraw of the list does: the list loaded, then its page.
void ShowFreshPage(DoorContext& ctx);
void DrawHeader(DoorContext& ctx);
void DrawEntryLine(DoorContext& ctx, int entry);
void DrawFooter(DoorContext& ctx);

}  // namespace dialdex::door
