/*
 * Each screen is drawn by moving the cursor, choosing colours and writing text on the Console
 * passed in, which carries the only state between calls. The full-screen functions begin with
 * ClearDoorWindow, so they can follow one another in any order; StatusLine and CommandBar touch
 * only their own rows. Both framed screens take their borders from FrameLine, and their text
 * columns are fixed numbers chosen to fit its widths, so the two must change together.
 */
#pragma once
// The door's screens as console calls, laid out as the door lays them out,
// for the writer that sends every call as it is made.
#include <algorithm>
#include <string>
#include <vector>

#include "bench/support/bench_consoles.h"
#include "bench/support/varied_list.h"

namespace dialdex::bench {

// Text-mode colour numbers. A background has only three bits in the attribute byte, so the values
// passed to TextBackground here stay at 7 or below.
constexpr int kYellow = 14, kLightCyan = 11, kLightBlue = 9, kLightGreen = 10, kLightMagenta = 13, kWhite = 15,
              kLightGrey = 7, kRed = 4, kBlack = 0, kCyan = 3;

// Halves the free columns, rounding down, so an odd one is left on the right: 27 characters leave
// 53, and the text starts at column 27. Text must not exceed 80 characters, as the subtraction is
// unsigned. White on black is set again afterwards, whatever colours were in force before.
inline void Centred(Console& c, const std::string& text, int row, int fg, int bg) {
  c.GotoXY(static_cast<int>(80 - text.size()) / 2 + 1, row);
  c.TextColor(fg);
  c.TextBackground(bg);
  c.Write(text);
  c.TextColor(kWhite);
  c.TextBackground(kBlack);
}

// Builds a 78-character line: a blank, a corner, 71 bars in five runs with four junctions between
// them, and a corner. The corners therefore land in columns 2 and 78 and the junctions in 8, 36,
// 52 and 65, which is why list fields start at columns 10, 38, 54 and 67.
inline std::string FrameLine(char left, char junction, char right) {
  static const int kWidths[] = {5, 27, 15, 12, 12};
  std::string line = " ";
  line += left;
  for (int i = 0; i < 5; ++i) {
    if (i > 0) line += junction;
    line.append(static_cast<std::size_t>(kWidths[i]), '\xCD');
  }
  return line + right;
}

// The frame's top line on row 5 in yellow; the cursor goes to row 6.
inline void FrameTop(Console& c) {
  c.TextColor(kYellow);
  c.GotoXY(1, 5);
  c.Write(FrameLine('\xD5', '\xD1', '\xB8'));
  c.GotoXY(1, 6);
}

// Row 25 lies outside the door's 24-row window, so the window is widened for this write and then
// narrowed again to keep later clears off the row. Black on light grey stays set, so whatever is
// drawn next must choose its own colours.
inline void StatusLine(Console& c) {
  c.Window(1, 1, 80, 25);
  c.GotoXY(1, 25);
  c.TextColor(kBlack);
  c.TextBackground(kLightGrey);
  c.Write(" JOHN CALLER              Lvl 50  Time 12/60  Node 1                          ");
  c.Window(1, 1, 80, 24);
}

// Every screen starts on the door's window (all but the status line) cleared
// in white on black.
inline void ClearDoorWindow(Console& c) {
  c.Window(1, 1, 80, 24);
  c.TextColor(kWhite);
  c.TextBackground(kBlack);
  c.ClrScr();
}

inline void WelcomeScreen(Console& c) {
  ClearDoorWindow(c);
  c.GotoXY(1, 3);
  c.TextColor(kYellow);
  c.Write("                                Welcome to...");
  c.TextColor(kLightGreen);
  for (int row = 5; row <= 12; ++row) {
    c.GotoXY(3, row);
    std::string art = "\xB3 \xDA\xC4\xC4\xBF \xC0\xBF   \xC0\xBF \xDA\xD9   \xB3 \xDA\xC4\xC4\xC4\xBF \xB3   \xB3 \xB3";
    // Even rows get the string backwards so that neighbouring rows differ. Reversing bytes keeps
    // the glyphs whole because each is one CP437 byte.
    c.Write(row % 2 ? art : std::string(art.rbegin(), art.rend()));
  }
  c.TextColor(kWhite);
  c.GotoXY(1, 14);
  c.Write("                    - The BBS List Door for Searchlight! -");
  c.GotoXY(1, 23);
  c.Write("Press Any Key...");
}

// The command bar on row 23 with item `selected` lit, its description on row 24.
inline void CommandBar(Console& c, int selected) {
  // Items and descriptions are matched by index, and `selected` is used unchecked, so it must be 0
  // to 10.
  static const char* kItems[] = {"Next", "Prev", "Goto", "Zoom", "Find", "Add", "Edit", "Kill", "List", "Help", "Quit"};
  static const char* kHelp[] = {"Show the next page of boards",     "Show the previous page of boards",
                                "Go to a page of your choice",      "Show one entry in full",
                                "Find a board by name or number",   "Add a board to the list",
                                "Change an entry you added",        "Remove an entry you added",
                                "Download the whole list",          "How the door works",
                                "Back to the BBS"};
  c.GotoXY(1, 23);
  c.TextColor(kWhite);
  c.TextBackground(kBlack);
  c.ClrEol();
  c.Write("Command: ");
  for (int i = 0; i < 11; ++i) {
    c.TextColor(i == selected ? kBlack : kLightCyan);
    c.TextBackground(i == selected ? kCyan : kBlack);
    c.Write(kItems[i]);
    // Back to black before the separator, so that the highlight covers the word alone.
    c.TextBackground(kBlack);
    c.Write(" ");
  }
  c.GotoXY(1, 24);
  c.TextColor(kLightGrey);
  c.ClrEol();
  c.Write(kHelp[selected]);
  // "Command: " fills nine columns, so the cursor rests on the first item whichever one is lit.
  c.GotoXY(10, 23);
}

inline void ListPage(Console& c, const std::vector<list::BbsRecord>& list, int page) {
  // Rounds up to whole pages: 60 entries make 6 pages, 61 make 7.
  const int pages = static_cast<int>(list.size() + 9) / 10;
  ClearDoorWindow(c);
  Centred(c, "DIALDEX v1.01 - By Halvorsk", 1, kWhite, kBlack);
  Centred(c, "NIGHT OWL BBS has the following numbers on file:", 4, kLightBlue, kBlack);
  FrameTop(c);
  c.Write(" \xB3");
  // The headings are padded to exactly 5, 27, 15, 12 and 12 characters, the widths in FrameLine,
  // so the bars between them meet the junctions above and below.
  for (const char* head : {" No. ", " Bulletin Board Name:      ", " Phone Number: ", " Baud Rate: ", " Megs/Gigs: "}) {
    c.TextColor(kLightCyan);
    c.Write(head);
    c.TextColor(kYellow);
    c.Write("\xB3");
  }
  c.GotoXY(1, 7);
  c.Write(FrameLine('\xC6', '\xCF', '\xB5'));
  int row = 8;
  // Entries are numbered from 1, so page 2 runs from 11 to 20, and `page` must be at least 1. On a
  // short last page `row` stops early and the bottom border moves up under the last entry; a full
  // page puts it on row 18.
  for (int n = (page - 1) * 10 + 1; n <= std::min(page * 10, static_cast<int>(list.size())); ++n, ++row) {
    const list::BbsRecord& e = list[static_cast<std::size_t>(n - 1)];
    c.GotoXY(2, row);
    c.TextColor(kYellow);
    c.Write("\xB3 ");
    c.TextColor(kLightGreen);
    c.Write(std::to_string(n));
    c.TextColor(kWhite);
    c.GotoXY(10, row);
    c.Write(e.name.Str());
    c.GotoXY(38, row);
    c.Write(e.phone.Str());
    c.GotoXY(54, row);
    c.Write(e.baud.Str());
    c.GotoXY(67, row);
    c.Write(e.storage.Str());
    c.GotoXY(78, row);
    c.TextColor(kYellow);
    c.Write("\xB3");
  }
  c.GotoXY(1, row);
  c.Write(FrameLine('\xD4', '\xCD', '\xBE'));
  c.GotoXY(1, row + 1);
  c.TextColor(kWhite);
  c.Write(" Page: ");
  c.TextColor(kLightMagenta);
  c.Write(std::to_string(page));
  c.TextColor(kWhite);
  c.Write(" of ");
  c.TextColor(kLightMagenta);
  c.Write(std::to_string(pages));
  CommandBar(c, 0);
}

// `n` is the entry's number as the list page shows it, from 1 to the size of the list.
inline void ZoomScreen(Console& c, const std::vector<list::BbsRecord>& list, int n) {
  const list::BbsRecord& e = list[static_cast<std::size_t>(n - 1)];
  ClearDoorWindow(c);
  Centred(c, "DIALDEX v1.01 - By Halvorsk", 2, kWhite, kBlack);
  Centred(c, "Zoom Mode (Display Entire Record)", 3, kLightGreen, kBlack);
  FrameTop(c);
  c.Write(" \xB3 ");
  c.TextColor(kLightGrey);
  c.Write("#" + std::to_string(n));
  c.TextColor(kLightCyan);
  c.GotoXY(10, 6);
  c.Write(e.name.Str());
  c.TextColor(kYellow);
  c.GotoXY(78, 6);
  c.Write("\xB3");
  c.GotoXY(1, 7);
  c.Write(FrameLine('\xC6', '\xCF', '\xB5'));
  const std::pair<const char*, std::string> fields[] = {
      {"Bulletin Board Phone: ", e.phone.Str()},      {"Bulletin Board Baud Rate: ", e.baud.Str()},
      {"Bulletin Board Storage: ", e.storage.Str()},  {"Bulletin Board Sysop: ", e.sysop.Str()},
      {"Bulletin Board Location: ", e.location.Str()}, {"Bulletin Board Hours: ", e.hours.Str()},
      {"Primary Network Name: ", e.network.Str()},    {"Primary Network Number: ", e.netNumber.Str()},
      {"Bulletin Board Software: ", e.software.Str()}};
  // Leaves yellow set and the cursor past the right border, so callers position and colour their
  // own text afterwards.
  auto frame = [&](int row) {
    c.TextColor(kYellow);
    c.GotoXY(2, row);
    c.Write("\xB3");
    c.GotoXY(78, row);
    c.Write("\xB3");
  };
  int row = 8;
  for (const auto& [label, value] : fields) {
    frame(row);
    c.GotoXY(10, row);
    c.TextColor(kWhite);
    c.Write(label);
    c.GotoXY(38, row);
    c.TextColor(kLightCyan);
    c.Write(value);
    ++row;
  }
  // The nine fields end on row 16; this carries the side borders down to row 22, around the
  // comments written next.
  for (int r = row; r <= 22; ++r) frame(r);
  c.GotoXY(10, 18);
  c.TextColor(kWhite);
  c.Write("Additional Information about " + e.name.Str() + ":");
  c.TextColor(kLightCyan);
  c.GotoXY(10, 19);
  c.Write(e.comment1.Str());
  c.GotoXY(10, 20);
  c.Write(e.comment2.Str());
  c.GotoXY(10, 21);
  c.TextColor(kWhite);
  c.Write("Record Entered By: ");
  c.TextColor(kLightCyan);
  c.Write(e.enteredBy.Str());
  c.TextColor(kYellow);
  c.GotoXY(1, 23);
  c.Write(FrameLine('\xD4', '\xCD', '\xBE'));
  // Must follow the bottom border, since it overwrites the middle of that line. Its 27 characters
  // cover columns 27 to 53, and the cursor is then parked on the last of them.
  Centred(c, "  Press ENTER to continue  ", 23, kWhite, kRed);
  c.GotoXY(53, 23);
}

}  // namespace dialdex::bench
