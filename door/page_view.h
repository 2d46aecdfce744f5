#pragma once
#include <string>
#include <string_view>

#include "door/door_context.h"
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

// The frame the list page and the zoom view share (CP437, 78 columns each,
// beginning with a blank).
const std::string& TopFrameLine();
const std::string& SeparatorLine();
const std::string& BottomFrameLine();
// The column heads row from the cursor: the heads in headColour, the bars in
// yellow; ends the line.
void DrawColumnHeads(platform::Crt& crt, int headColour);
// Name, phone, baud and storage at their columns (10, 38, 54, 67) of the
// cursor's row, in the current colour.
void DrawEntryFields(platform::Crt& crt, const list::BbsRecord& record);

}  // namespace dialdex::door
