/*
 * Draws the list page: centred titles, the frame head, a framed row for each entry on the current
 * page, then the bottom frame and the page line. ShowFreshPage loads the list and recounts its
 * pages before ShowPage draws. The drawing steps share the Crt's cursor and colours, each going on
 * from where the last one left the cursor, so their order matters.
 */
#include "door/page_view.h"

#include <algorithm>

#include "door/list_frame.h"
#include "toolkit/screen_helpers.h"

namespace dialdex::door {
namespace {

// ShowPage draws no entries for a page number above this, however long the list.
constexpr int kMaxPages = 12;
constexpr char kVertical = '\xB3';  // CP437

void ColumnOfThisRow(platform::Crt& crt, int column) { crt.GotoXY(column, crt.WhereY()); }

}  // namespace

void DrawHeader(DoorContext& ctx) {
  platform::Crt& crt = ctx.crt;
  toolkit::WriteCentred(crt, kDoorTitle, 1, kWhite, kBlack);
  // Row 2 stays empty.
  toolkit::WriteCentred(crt, ctx.host.Caller().systemName + " BBS has the following numbers on file:", 4, kLightBlue,
                        kBlack);
  DrawFrameHead(crt, kLightCyan);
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
  // A fixed column, so the right side lines up however far the fields reached.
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
  list::LoadSorted(list, ctx.dataDir);
  // Must follow the load, since it counts the entries just read.
  ctx.page.Recount(list);
}

void ShowPage(DoorContext& ctx) {
  platform::Crt& crt = ctx.crt;
  const list::BbsList& list = ctx.list;
  crt.Window(1, 1, kScreenWidth, kWindowRows);
  DrawHeader(ctx);

  // DrawEntryLine takes its row from the cursor. The footer does too, so on a short page the frame
  // closes right under the last entry.
  crt.GotoXY(1, kFirstEntryRow);
  const int page = ctx.page.current;
  // Entries count from 1: with ten to a page, page 3 would start at 21, and a list of 25 would end
  // it at 25.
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
