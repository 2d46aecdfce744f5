#pragma once
#include "door/door_context.h"

namespace dialdex::door {

// The list screen for list.currentPage; reloads and sorts the list first.
void ShowPage(DoorContext& ctx);
void DrawHeader(DoorContext& ctx);
void DrawEntryLine(DoorContext& ctx, int entry);
void DrawFooter(DoorContext& ctx);

}  // namespace dialdex::door
