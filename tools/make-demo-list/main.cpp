// make-demo-list: writes the demo board's DIALDEX.DAT (a dozen or so boards
// made up for the demo) to the file named by its argument.
//
//   build/bin/make-demo-list demo/DIALDEX.DAT
#include <array>
#include <cstdio>
#include <iterator>
#include <string>

#include "list/bbs_record.h"
#include "list/record_fields.h"
#include "platform/pc/dos_file.h"
#include "toolkit/command_line.h"

namespace {

using dialdex::list::BbsRecord;
using dialdex::list::Field;

// Turns a fixed table of boards into a binary list file. Each row of kBoards becomes one BbsRecord
// through ToRecord, and main appends the records' raw bytes, in table order, to one string that is
// written out in a single call. kColumns ties a position in a row to a field of the record, so the
// rows and kColumns must keep the same order. The only input is the output path; the contents do
// not depend on it.
constexpr dialdex::toolkit::CommandLineSpec kCommandLine{
    "make-demo-list", "make-demo-list OUTPUT",
    "Writes the demo board's list file, a dozen or so made-up boards, to OUTPUT.\n"};

// The columns of the rows below; each board's sysop entered it.
constexpr Field kColumns[] = {Field::kName,      Field::kPhone,    Field::kBaud,     Field::kStorage,
                              Field::kSysop,     Field::kLocation, Field::kHours,    Field::kNetwork,
                              Field::kNetNumber, Field::kSoftware, Field::kComment1, Field::kComment2};
using Board = std::array<const char*, std::size(kColumns)>;

// Listed out of order on purpose: the door sorts by name on every redraw.
const Board kBoards[] = {
    {"THE LIGHTHOUSE", "(555)014-7720", "14.4KBPS", "540 MEGS", "MARGIT OLSEN", "PORT KESTREL, NS.", "24 HOURS",
     "KELNET", "311:902/11", "SEARCHLIGHT 2.25", "FILES FOR SAILORS AND RADIO HAMS, TIDE TABLES EVERY MORNING.", ""},
    {"ANVIL & ORE", "(555)017-3301", "9600 BAUD", "120 MEGS", "DORIAN BLACKE", "HOLLIS FORGE, PA.", "8PM - 6AM",
     "SMITHNET", "42:17/3", "SEARCHLIGHT 2.15", "METALWORK, BLADESMITHING AND A BUSY TRADING POST.", ""},
    {"CRYSTAL CAVERNS BBS", "(555)012-0459", "28.8KBPS", "1.2 GIGS", "JUNE ABERNATHY", "GLEN ORMOND, BC.",
     "24 HOURS", "KELNET", "311:604/77", "SEARCHLIGHT 2.25", "DOOR GAMES GALORE: 40 DOORS ONLINE, TOURNAMENTS MONTHLY.",
     "NEW CALLERS GET FULL ACCESS AFTER A SHORT VOICE CHECK."},
    {"MIDNIGHT ORCHARD", "(555)019-8812", "2400 BAUD", "40 MEGS", "PELL WARRICK", "APPLEBY CROSS, ON.",
     "11PM - 7AM", "", "", "SEARCHLIGHT 2.0", "A QUIET LITTLE BOARD FOR GARDENERS AND NIGHT OWLS.", ""},
    {"BYTE BARN", "(555)011-4040", "14.4KBPS", "330 MEGS", "HANK TILLER", "CORNWELL, IA.", "24 HOURS", "AGNET",
     "7:300/12", "SEARCHLIGHT 2.25", "FARM SOFTWARE, WEATHER REPORTS AND GRAIN PRICES.", ""},
    {"NORTHERN LIGHTS ONLINE", "(555)013-9902", "16.8KBPS", "800 MEGS", "SIGRID HALE", "FROSTMERE, AB.",
     "24 HOURS", "KELNET", "311:512/210", "SEARCHLIGHT 2.25", "ASTRONOMY, AURORA PHOTOS AND A FULL FIDO FEED.",
     "THE SYSOP ANSWERS CHAT FROM 7PM TO 10PM."},
    {"QUILLS AND INK", "(555)016-2210", "9600 BAUD", "90 MEGS", "ROSALIND FEY", "TAMSWORTH, VT.", "24 HOURS",
     "WRITENET", "55:1/4", "SEARCHLIGHT 2.15", "WRITERS' WORKSHOP: SHORT STORIES, POETRY AND CRITIQUE.", ""},
    {"PIXEL PALACE", "(555)018-5151", "28.8KBPS", "2.1 GIGS", "OTTO VANCE", "SILVERDALE, WA.", "24 HOURS",
     "KELNET", "311:206/5", "SEARCHLIGHT 2.25", "GIF AND PCX GALLERIES, DEMO SCENE RELEASES, ANSI ART PACKS.", ""},
    {"RIVERBEND EXCHANGE", "(555)015-6008", "14.4KBPS", "260 MEGS", "CLEO MARSH", "RIVERBEND, MB.", "6AM - 2AM",
     "TRADENET", "12:40/8", "SEARCHLIGHT 2.25", "BUY, SELL AND SWAP: COMPUTERS, RADIOS AND OLD MODEMS.", ""},
    {"THE GRIMOIRE", "(555)010-6613", "2400 BAUD", "60 MEGS", "ALDOUS CRANE", "HOLLOWAY, ME.", "10PM - 5AM", "",
     "", "SEARCHLIGHT 2.0", "ROLE-PLAYING GAMES: CHARACTER SHEETS, MODULES, ONLINE CAMPAIGNS.", ""},
    {"SOLAR FLARE", "(555)019-2024", "19.2KBPS", "450 MEGS", "NADIA VOSS", "SUNBURY, AZ.", "24 HOURS", "KELNET",
     "311:602/44", "SEARCHLIGHT 2.25", "SHAREWARE OF THE WEEK AND A LARGE PROGRAMMERS' FILE AREA.", ""},
    {"EMBER STATION", "(555)012-8890", "14.4KBPS", "180 MEGS", "GUS FERRAND", "COALTON, WV.", "24 HOURS",
     "RAILNET", "9:9/9", "SEARCHLIGHT 2.15", "MODEL TRAINS AND RAILWAY HISTORY, LAYOUT PLANS TO DOWNLOAD.", ""},
    {"WILLOW CREEK BBS", "(555)011-0707", "9600 BAUD", "75 MEGS", "BETH ANSEL", "WILLOW CREEK, SK.", "24 HOURS",
     "KELNET", "311:306/2", "SEARCHLIGHT 2.25", "FAMILY BOARD: RECIPES, GENEALOGY AND A KIDS' CORNER.", ""},
    {"ZEPHYR LINK", "(555)014-3131", "28.8KBPS", "1.6 GIGS", "ILYA MORROW", "WINDHAM, KS.", "24 HOURS", "KELNET",
     "311:316/9", "SEARCHLIGHT 2.25", "INTERNET EMAIL GATEWAY AND USENET NEWS FOR MEMBERS.", ""},
};

// Column i of the row goes to the field kColumns[i] names: for the first row, i = 1 passes
// "(555)014-7720" to the setter of kPhone. Board takes its length from kColumns, so a row with too
// many strings does not compile, but a short one does and ends in null pointers. That is why a
// blank column is written as "".
BbsRecord ToRecord(const Board& b) {
  BbsRecord r;
  for (std::size_t i = 0; i < b.size(); ++i) dialdex::list::FieldOf(kColumns[i]).set(r, b[i]);
  // Has to follow the loop, which fills sysop. It copies the field as its setter left it, not the
  // table's text, so the two always agree.
  r.enteredBy = r.sysop;
  return r;
}

}  // namespace

int main(int argc, char** argv) {
  const dialdex::toolkit::CommandLine line = dialdex::toolkit::ParseCommandLine(kCommandLine, argc, argv);
  // Tested for holding a value, not for being nonzero, because an exit status of 0 must end the
  // run here too. It comes before the operand count, so such a run needs no OUTPUT.
  if (line.exitNow) return *line.exitNow;
  if (line.operands.size() != 1) return dialdex::toolkit::UsageError(kCommandLine, "needs OUTPUT");
  const std::string& output = line.operands[0];
  // Gathers every record first, because ReplaceHostFile takes the file's whole contents; calling
  // it once per row would leave only the last board.
  std::string bytes;
  for (const Board& b : kBoards) {
    const BbsRecord r = ToRecord(b);
    // The record's memory is the file format, with no header or separator: row n, counted from 0,
    // starts at n * kBbsRecordSize, and the 14 rows make 14 * kBbsRecordSize bytes. The length is
    // given explicitly because a zero byte inside a record would otherwise end the copy. A change
    // to BbsRecord's layout changes the file.
    bytes.append(reinterpret_cast<const char*>(&r), dialdex::list::kBbsRecordSize);
  }
  // Whole or not at all, and never through a link another account planted.
  if (dialdex::platform::ReplaceHostFile(output, bytes) != 0) {
    // The error code is only compared with 0, so the message names the path but not the cause.
    std::fprintf(stderr, "make-demo-list: cannot write %s\n", output.c_str());
    return 1;
  }
  return 0;
}
