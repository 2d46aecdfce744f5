#pragma once
// The list's frame: the box around the entries and its column heads.
#include <string>

#include "list/bbs_record.h"
#include "platform/terminal/crt.h"

namespace dialdex::door {

// The frame the list page, the zoom view and the entry form share (CP437, 78
// columns each, beginning with a blank).
const std::string& TopFrameLine();
const std::string& SeparatorLine();
const std::string& BottomFrameLine();
// The column heads row from the cursor: the heads in headColour, the bars in
// yellow; ends the line.
void DrawColumnHeads(platform::Crt& crt, int headColour);
// Rows 5 to 7: the frame's top, the column heads and the line under them.
void DrawFrameHead(platform::Crt& crt, int headColour);
// Name, phone, baud and storage at their columns (10, 38, 54, 67) of the
// cursor's row, in the current colour.
void DrawEntryFields(platform::Crt& crt, const list::BbsRecord& record);

}  // namespace dialdex::door
