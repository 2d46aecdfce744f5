#include "door/zoom_view.h"

#include <string>
#include <string_view>

#include "door/list_frame.h"
#include "door/zoom_address.h"
#include "door/screen_layout.h"
#include "list/record_fields.h"
#include "toolkit/screen_helpers.h"

namespace dialdex::door {
namespace {

constexpr std::uint8_t kVertical = 0xB3;
constexpr int kTextColumn = 10;
constexpr int kValueColumn = 38;
constexpr std::size_t kValueWidth = 78 - kValueColumn;

// The right side of the current row, then the left side of the next one, so
// every framed row has its sides before its content.
void CloseRow(platform::Crt& crt) {
  crt.GotoXY(78, crt.WhereY());
  crt.TextColor(kYellow);
  crt.WriteChar(kVertical);
  crt.WriteLn();
  crt.Write(" ");
  crt.WriteChar(kVertical);
}

void At(platform::Crt& crt, int column) { crt.GotoXY(column, crt.WhereY()); }

// Rows 1 to 7: the titles, the frame's top and the column heads, and the
// left side of row 8.
void DrawZoomHeader(platform::Crt& crt) {
  toolkit::ResetColours(crt);
  crt.ClrScr();
  crt.TextColor(kWhite);
  toolkit::WriteCentred(crt, kDoorTitle, kTitleRow, kWhite, kBlack);
  toolkit::WriteCentred(crt, "Zoom Mode (Display Entire Record)", kSubtitleRow, kLightGreen, kBlack);

  DrawFrameHead(crt, kLightBlue);
  crt.Write(" ");
  crt.WriteChar(kVertical);
  crt.Write(" ");
}

// Row 8: the entry's page line; row 9 stays empty.
void DrawPageLine(platform::Crt& crt, int n, const list::BbsRecord& r) {
  crt.TextColor(kLightGrey);
  At(crt, 4);
  crt.Write(std::to_string(n));
  crt.TextColor(kLightCyan);
  DrawEntryFields(crt, r);
  CloseRow(crt);
  CloseRow(crt);
}

// Rows 10 to 15, a label and its value each; row 16 holds the board's
// internet address when it has one, and is empty otherwise.
void DrawDetails(platform::Crt& crt, const list::BbsRecord& r, const ZoomAddress& address) {
  using list::Field;
  for (Field id : {Field::kSysop, Field::kLocation, Field::kHours, Field::kNetwork, Field::kNetNumber,
                   Field::kSoftware}) {
    const list::RecordField& field = list::FieldOf(id);
    crt.TextColor(kWhite);
    At(crt, kTextColumn);
    crt.Write(field.zoomLabel);
    crt.TextColor(kLightCyan);
    At(crt, kValueColumn);
    crt.WriteData(field.get(r));
    CloseRow(crt);
  }
  if (!address.address.empty()) {
    crt.TextColor(kWhite);
    At(crt, kTextColumn);
    crt.Write("Internet Address: ");
    crt.TextColor(kLightCyan);
    At(crt, kValueColumn);
    crt.WriteData(address.address.substr(0, kValueWidth));
  }
  CloseRow(crt);
}

// Rows 17 to 19: the heading and the two comment lines; row 20 holds what
// the probes found of the board's address, when they found anything.
void DrawComments(platform::Crt& crt, const list::BbsRecord& r, const ZoomAddress& address) {
  // The heading ends its line first, then the right side goes back onto the
  // same row.
  crt.TextColor(kWhite);
  At(crt, kTextColumn);
  crt.Write("Additional Information about ");
  crt.WriteData(list::FieldOf(list::Field::kName).get(r));
  crt.Write(":");
  const int headingRow = crt.WhereY();
  crt.WriteLn();
  crt.GotoXY(78, headingRow);
  CloseRow(crt);

  for (list::Field id : {list::Field::kComment1, list::Field::kComment2}) {
    crt.TextColor(kLightCyan);
    At(crt, kTextColumn);
    crt.WriteData(list::FieldOf(id).get(r));
    CloseRow(crt);
  }
  if (!address.reachability.empty()) {
    crt.TextColor(kLightGreen);
    At(crt, kTextColumn);
    crt.WriteData(address.reachability);
  }
  CloseRow(crt);
}

// Row 21, the frame's last side on row 22 and its bottom.
void DrawEnteredBy(platform::Crt& crt, const list::BbsRecord& r) {
  crt.TextColor(kWhite);
  At(crt, kTextColumn);
  const list::RecordField& enteredBy = list::FieldOf(list::Field::kEnteredBy);
  crt.Write(enteredBy.zoomLabel);
  crt.TextColor(kLightCyan);
  crt.WriteData(enteredBy.get(r));
  CloseRow(crt);

  // Row 22 has its left side already; only the right one is left.
  At(crt, 78);
  crt.TextColor(kYellow);
  crt.WriteChar(kVertical);
  crt.WriteLn();
  crt.WriteLn(BottomFrameLine());
}

void WaitForEnter(platform::Crt& crt) {
  crt.TextColor(kWhite);
  toolkit::WriteCentred(crt, "  Press ENTER to continue  ", kBarRow, kWhite, kRed);
  crt.GotoXY(53, kBarRow);
  crt.ReadKey();
  crt.GotoXY(1, 1);
  toolkit::ResetColours(crt);
}

}  // namespace

void ZoomEntry(DoorContext& ctx, int n) {
  platform::Crt& crt = ctx.crt;
  const list::BbsRecord& r = ctx.list.Entry(n);
  DrawZoomHeader(crt);
  DrawPageLine(crt, n, r);
  const ZoomAddress address = ZoomAddressOf(ctx.dataDir, ctx.list.entries, r.name.Str());
  DrawDetails(crt, r, address);
  DrawComments(crt, r, address);
  DrawEnteredBy(crt, r);
  WaitForEnter(crt);
}

}  // namespace dialdex::door
