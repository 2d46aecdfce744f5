/*
 * Shows three fixed help screens one after another, each waiting for a key. The texts are
 * compile-time tables: a screen pairs a list of titles, placed by row number, with a list of body
 * rows, which simply follow one another. ShowHelp clears the screen and refreshes the host's
 * status before each one, and DrawScreen does the writing.
 */
#include "door/help_screens.h"

#include <array>
#include <span>
#include <string_view>

#include "door/screen_layout.h"
#include "toolkit/screen_helpers.h"

namespace dialdex::door {
namespace {

constexpr int kFirstTextRow = 6;

struct CentredLine {
  std::string_view text;
  int row;
  int colour;
};

// One row from row 6 on: a command's name in yellow (or none), then text in
// white. A row with neither is an empty row.
struct HelpRow {
  std::string_view name;
  std::string_view text;
};

// The spans only point at the arrays, which must outlive the screen; the tables below are
// namespace constants and do.
struct HelpScreen {
  std::span<const CentredLine> titles;
  std::span<const HelpRow> rows;
};

constexpr CentredLine kIntroTitles[] = {
    {kDoorTitle, 1, kWhite},
    {"DIALDEX HELP", 4, kLightGreen},
};
constexpr HelpRow kIntroRows[] = {
    {"", "Dialdex is a Bulletin Board list with a difference!  Dialdex will allow you"},
    {"", "to EASILY navigate through PAGES of Bulletin Board Records and optionally"},
    {"", "View/Download the information regarding the Bulletin Boards contained within"},
    {"", "this list.  Dialdex uses a Searchlight-style command bar to allow you to scroll"},
    {"", "through the choices and select the appropriate choice.  Each of the commands"},
    {"", "may also be executed by pressing the FIRST LETTER of a specific command."},
};

constexpr CentredLine kSummaryTitles[] = {
    {"DIALDEX HELP", 1, kLightGreen},
    {"Command Summary:", 3, kLightCyan},
};
// The texts carry their own spacing. "Add" has one more blank before its dash than "Next", so the
// dashes share column 6, and continuation rows start with seven blanks to put their text in column
// 8, under the first line's.
constexpr HelpRow kSummaryRows[] = {
    {"Next", " - View next page of Bulletin Board Records."},
    {"", ""},
    {"Prev", " - View previous page of Bulletin Board Records."},
    {"", ""},
    {"Goto", " - Go to a specific page of Bulletin Board Records."},
    {"", ""},
    {"Zoom", " - View the complete page of information on a specific"},
    {"", "       Bulletin Board Record."},
    {"", ""},
    {"Add", "  - Add another BBS Record to the list."},
    {"", ""},
    {"Edit", " - Edit information about a specific BBS Record."},
    {"", "       Access to Edit is restricted to the user who ENTERED"},
    {"", "       the bbs information, the SYSOP of that particular BBS "},
    {"", "       record, or the current user (if user has sufficient access)."},
    {"", ""},
};

constexpr CentredLine kMoreTitles[] = {
    {"DIALDEX HELP", 1, kLightGreen},
    {"Command Summary (cont'd):", 3, kLightCyan},
};
constexpr HelpRow kMoreRows[] = {
    {"Kill", " - Delete a BBS Record from the list.  Access to KILL is "},
    {"", "       restricted to the user who ENTERED the bbs information,"},
    {"", "       the SYSOP of that particular BBS record, or the current"},
    {"", "       user (if user has sufficient access)."},
    {"", ""},
    {"Find", " - Search for a specific Bulletin Board Record."},
    {"", ""},
    {"List", " - Create a text list of all the Bulletin Board Records listed."},
    {"", "       The list option also allows you to select your Archiver"},
    {"", "       preference and the Transfer Protocol you wish to use for download."},
    {"", ""},
    {"Help", " - Read the DIALDEX Help Screens (What you are reading now!)."},
    {"", ""},
    {"Quit", " - Exit the DIALDEX program."},
    {"", ""},
};

// The order here is the order of display; the size in the type has to follow when a screen is
// added.
constexpr std::array<HelpScreen, 3> kScreens = {{
    {kIntroTitles, kIntroRows},
    {kSummaryTitles, kSummaryRows},
    {kMoreTitles, kMoreRows},
}};

void DrawScreen(platform::Crt& crt, const HelpScreen& screen) {
  for (const CentredLine& line : screen.titles) toolkit::WriteCentred(crt, line.text, line.row, line.colour, kBlack);
  // Set after the titles, which move the cursor; from here on each WriteLn leads to the next row.
  crt.GotoXY(1, kFirstTextRow);
  for (const HelpRow& row : screen.rows) {
    if (!row.name.empty()) {
      crt.TextColor(kYellow);
      crt.Write(row.name);
    }
    // Set for each row, since a command name before it leaves the colour yellow.
    crt.TextColor(kWhite);
    crt.WriteLn(row.text);
  }
  crt.WriteLn();
  crt.WriteLn("Press [RETURN]:");
}

}  // namespace

void ShowHelp(DoorContext& ctx) {
  platform::Crt& crt = ctx.crt;
  crt.TextColor(kWhite);
  crt.TextBackground(kBlack);
  for (const HelpScreen& screen : kScreens) {
    crt.ClrScr();
    // The caller may sit on a help screen for a while: keep the status line
    // and the time limit current.
    ctx.host.RefreshStatus();
    // Comes after the status refresh, so the help text does not depend on the colours that left
    // behind.
    toolkit::ResetColours(crt);
    DrawScreen(crt, screen);
    crt.ReadKey();
  }
  // Leaves an empty screen; redrawing the list is up to the code that called for help.
  crt.ClrScr();
}

}  // namespace dialdex::door
