#include "door/page_view.h"

#include <algorithm>
#include <array>
#include <string_view>
#include <utility>

#include "list/record_fields.h"
#include "toolkit/screen_helpers.h"

namespace dialdex::door {
namespace {

constexpr int kMaxPages = 12;

// Box characters of code page 437.
constexpr char kVertical = '\xB3';
constexpr char kDoubleHorizontal = '\xCD';

// The inner widths of the five columns: No., name, phone, baud, storage.
constexpr std::array<int, 5> kColumnWidths = {5, 27, 15, 12, 12};

constexpr std::array<std::string_view, 5> kColumnHeads = {
    " No. ", " Bulletin Board Name:      ", " Phone Number: ", " Baud Rate: ", " Megs/Gigs: "};

// A blank, the left corner, the columns joined by `junction`, the right corner.
std::string FrameLine(char left, char junction, char right) {
  std::string line = " ";
  line += left;
  for (std::size_t i = 0; i < kColumnWidths.size(); ++i) {
    if (i > 0) line += junction;
    line.append(static_cast<std::size_t>(kColumnWidths[i]), kDoubleHorizontal);
  }
  line += right;
  return line;
}

void ColumnOfThisRow(platform::Crt& crt, int column) { crt.GotoXY(column, crt.WhereY()); }

}  // namespace

void DrawEntryFields(platform::Crt& crt, const list::BbsRecord& record) {
  using list::Field;
  static constexpr std::pair<Field, int> kColumns[] = {
      {Field::kName, 10}, {Field::kPhone, 38}, {Field::kBaud, 54}, {Field::kStorage, 67}};
  for (const auto& [id, column] : kColumns) {
    ColumnOfThisRow(crt, column);
    crt.WriteData(list::FieldOf(id).get(record));
  }
}

const std::string& TopFrameLine() {
  static const std::string line = FrameLine('\xD5', '\xD1', '\xB8');
  return line;
}

const std::string& SeparatorLine() {
  static const std::string line = FrameLine('\xC6', '\xCF', '\xB5');
  return line;
}

const std::string& BottomFrameLine() {
  // No junctions below: the entry lines carry no inner bars.
  static const std::string line = FrameLine('\xD4', kDoubleHorizontal, '\xBE');
  return line;
}

void DrawColumnHeads(platform::Crt& crt, int headColour) {
  crt.TextColor(kYellow);
  crt.Write(" ");
  crt.WriteChar(static_cast<std::uint8_t>(kVertical));
  for (std::string_view head : kColumnHeads) {
    crt.TextColor(headColour);
    crt.Write(head);
    crt.TextColor(kYellow);
    crt.WriteChar(static_cast<std::uint8_t>(kVertical));
  }
  crt.WriteLn();
}

void DrawHeader(DoorContext& ctx) {
  platform::Crt& crt = ctx.crt;
  toolkit::WriteCentred(crt, kDoorTitle, 1, kWhite, kBlack);
  // Row 2 stays empty.
  toolkit::WriteCentred(crt, ctx.host.Caller().systemName + " BBS has the following numbers on file:", 4, kLightBlue,
                        kBlack);
  crt.TextColor(kYellow);
  crt.GotoXY(1, kFrameTopRow);
  crt.WriteLn(TopFrameLine());
  DrawColumnHeads(crt, kLightCyan);
  crt.WriteLn(SeparatorLine());
  crt.TextColor(kWhite);
}

void DrawEntryLine(DoorContext& ctx, int entry) {
  platform::Crt& crt = ctx.crt;
  const list::BbsRecord& r = ctx.list.Entry(entry);
  crt.TextColor(kYellow);
  ColumnOfThisRow(crt, 2);
  crt.WriteChar(static_cast<std::uint8_t>(kVertical));
  crt.Write(" ");
  crt.TextColor(kLightGreen);
  crt.Write(std::to_string(entry));
  crt.TextColor(kWhite);
  DrawEntryFields(crt, r);
  ColumnOfThisRow(crt, 78);
  crt.TextColor(kYellow);
  crt.WriteChar(static_cast<std::uint8_t>(kVertical));
  crt.WriteLn();
}

void DrawFooter(DoorContext& ctx) {
  platform::Crt& crt = ctx.crt;
  crt.TextColor(kYellow);
  crt.WriteLn(BottomFrameLine());
  crt.TextColor(kWhite);
  crt.Write(" Page: ");
  crt.TextColor(kLightMagenta);
  crt.Write(std::to_string(ctx.page.current));
  crt.TextColor(kWhite);
  crt.Write(" of ");
  crt.TextColor(kLightMagenta);
  crt.Write(std::to_string(ctx.page.count));
  crt.WriteLn();
}

void LoadShownList(DoorContext& ctx) {
  list::BbsList& list = ctx.list;
  list::Load(list, ctx.dataDir);
  if (list.Count() > 1) list::Sort(list, 1, static_cast<std::uint16_t>(list.Count()));
  ctx.page.Recount(list);
}

void ShowPage(DoorContext& ctx) {
  platform::Crt& crt = ctx.crt;
  const list::BbsList& list = ctx.list;
  crt.Window(1, 1, kScreenWidth, kWindowRows);
  DrawHeader(ctx);

  crt.GotoXY(1, kFirstEntryRow);
  const int page = ctx.page.current;
  const int first = (page - 1) * list::kEntriesPerPage + 1;
  // A page past the end (the file shrank meanwhile) shows no entries.
  if (page >= 1 && page <= kMaxPages && first <= list.Count()) {
    const int last = std::min(page * list::kEntriesPerPage, list.Count());
    for (int i = first; i <= last; ++i) DrawEntryLine(ctx, i);
  }
  DrawFooter(ctx);
}

void ShowFreshPage(DoorContext& ctx) {
  LoadShownList(ctx);
  ShowPage(ctx);
}

}  // namespace dialdex::door
