/*
 * Builds the whole page as one string: the fixed head and style, a heading with counts, a card per
 * record in the order given, then an optional footer. Card lays out one board with the help of
 * StateLine, Row and Text; Text is the path by which record fields reach the page, converted from
 * CP437 and then escaped. Addresses and statuses are matched to records by index, and a missing
 * one counts as none.
 */
#include "listtool/html_page.h"

#include "list/record_fields.h"
#include "list/reachability.h"
#include "listtool/cp437_text.h"
#include "platform/pc/utc_text.h"

namespace dialdex::listtool {
namespace {

using list::Field;

// The page asks the browser to load nothing and run nothing, whatever a
// text might smuggle in; its one style sheet is inline. Links to the boards
// are the caller's to follow, not loads.
constexpr std::string_view kHead = R"(<!DOCTYPE html>
<html lang="en">
<head>
<meta charset="utf-8">
<meta http-equiv="Content-Security-Policy" content="default-src 'none'; style-src 'unsafe-inline'">
<meta name="viewport" content="width=device-width, initial-scale=1">
<meta name="generator" content="dialdex-list">
)";

// Cards in as many columns as fit, one on a phone; long words break rather
// than push the page wider.
constexpr std::string_view kStyle = R"(<style>
* { box-sizing: border-box; }
body { font-family: system-ui, sans-serif; line-height: 1.4; margin: 0; color: #1a1a1a; background: #f4f4f0; }
header, main, footer { max-width: 110rem; margin: 0 auto; padding: 0.75rem 1rem; }
h1 { font-size: 1.6rem; margin: 0.5rem 0 0.25rem; }
header p, footer p { margin: 0.25rem 0; color: #444; }
ol.boards { list-style: none; margin: 0; padding: 0; display: grid; gap: 0.75rem;
  grid-template-columns: repeat(auto-fill, minmax(min(100%, 21rem), 1fr)); }
li.board { background: #fff; border: 1px solid #bbb; border-radius: 0.4rem; padding: 0.6rem 0.8rem;
  overflow-wrap: anywhere; min-width: 0; }
li.board h2 { font-size: 1.15rem; margin: 0 0 0.3rem; }
.state { margin: 0 0 0.4rem; font-size: 0.95rem; }
.mark { font-weight: bold; padding: 0 0.35rem; border-radius: 0.25rem; border: 1px solid; }
.up .mark { color: #0b5d1e; background: #e3f4e6; }
.down .mark { color: #8b1111; background: #fbe5e5; }
.unknown .mark, .dialup .mark { color: #3d3d3d; background: #ececec; }
.address { margin: 0 0 0.4rem; font-family: ui-monospace, monospace; }
a { color: #0645ad; }
dl { display: grid; grid-template-columns: max-content 1fr; gap: 0.1rem 0.6rem; margin: 0 0 0.4rem; }
dt { color: #444; }
dd { margin: 0; white-space: pre-wrap; }
.comment { margin: 0 0 0.4rem; white-space: pre-wrap; }
details summary { cursor: pointer; color: #333; }
</style>
)";

// The fields each card shows open; the rest are folded under "More".
constexpr Field kOpenFields[] = {Field::kPhone, Field::kSoftware, Field::kLocation, Field::kSysop};

// True for the fields with a place of their own on the card, the name and comments included. Card
// folds the others under "More", so a field added to the record table appears there without a
// change here.
bool Shown(Field id) {
  for (Field f : kOpenFields)
    if (f == id) return true;
  return id == Field::kName || id == Field::kComment1 || id == Field::kComment2;
}

// Conversion comes before escaping, which expects UTF-8. The result is ready for the page;
// escaping it again would show "&amp;" to the reader.
std::string Text(const list::BbsRecord& r, Field id) { return EscapeHtml(Cp437ToUtf8(list::FieldOf(id).get(r))); }

// A label and its text, when the record has any.
void Row(std::string& out, const list::BbsRecord& r, Field id) {
  // An empty field leaves no label behind, which also lets Card tell from an empty string that
  // nothing is to be folded.
  const std::string text = Text(r, id);
  if (text.empty()) return;
  out += "<dt>" + EscapeHtml(list::FieldOf(id).title) + "</dt><dd>" + text + "</dd>";
}

// The cases go from the strongest down: without an address a board is dial-up whatever its status
// says, then a null or unknown status is "Not checked", and only then is a probe's result shown.
std::string StateLine(const list::BoardStatus* status, bool hasAddress) {
  if (!hasAddress) return R"(<p class="state dialup"><span class="mark">Dial-up</span> no internet address</p>)";
  if (status == nullptr || status->state == list::BoardState::kUnknown)
    return R"(<p class="state unknown"><span class="mark">Not checked</span> not probed yet</p>)";
  const bool up = status->state == list::BoardState::kUp;
  std::string line = up ? R"(<p class="state up"><span class="mark">Up</span> )"
                        : R"(<p class="state down"><span class="mark">Down</span> )";
  // A lastSeen of 0 means no successful probe. The uptime follows after a semicolon only when
  // there are figures to tell, as in "last seen DATE; UPTIME".
  line += status->lastSeen != 0 ? "last seen " + list::FormatDate(status->lastSeen) : std::string("never seen up");
  if (const std::string uptime = list::UptimeLine(status->figures); !uptime.empty()) line += "; " + uptime;
  return line + "</p>";
}

// Appends one list item to out. The address comes in unescaped, and an empty one both drops the
// link and makes the state line say dial-up.
void Card(std::string& out, const list::BbsRecord& r, const std::string& address, const list::BoardStatus* status) {
  out += "<li class=\"board\">\n<h2>" + Text(r, Field::kName) + "</h2>\n";
  out += StateLine(status, !address.empty()) + "\n";
  if (!address.empty()) {
    // The address passed the address check (a scheme, a host name or IP
    // address, a port); escaped all the same.
    const std::string a = EscapeHtml(address);
    out += "<p class=\"address\"><a href=\"" + a + "\">" + a + "</a></p>\n";
  }
  out += "<dl>";
  for (Field id : kOpenFields) Row(out, r, id);
  out += "</dl>\n";
  // The line break goes in only between two comments, so a lone one has no blank line above or
  // below it.
  const std::string c1 = Text(r, Field::kComment1), c2 = Text(r, Field::kComment2);
  if (!c1.empty() || !c2.empty())
    out += "<p class=\"comment\">" + c1 + (!c1.empty() && !c2.empty() ? "<br>" : "") + c2 + "</p>\n";
  // Every other field of the table, folded.
  std::string more;
  // The rows are gathered apart first, so that a card with nothing further gets no empty "More" to
  // open. They keep the order of the record table.
  for (const list::RecordField& field : list::RecordFields())
    if (!Shown(field.id)) Row(more, r, field.id);
  if (!more.empty()) out += "<details><summary>More</summary><dl>" + more + "</dl></details>\n";
  out += "</li>\n";
}

std::string MadeText(std::time_t when) { return platform::UtcText(when, "%Y-%m-%d %H:%M UTC"); }

}  // namespace

// Going byte by byte is sound for UTF-8, as the bytes of a longer character are never ASCII. One
// pass also keeps the added ampersands from being escaped again: "A<B" gives "A&lt;B". Both quotes
// are covered, so the result may stand in an attribute as well as in text.
std::string EscapeHtml(std::string_view utf8) {
  std::string out;
  out.reserve(utf8.size());
  for (char c : utf8) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      case '\'': out += "&#39;"; break;
      default: out += c;
    }
  }
  return out;
}

std::string ListToHtml(const std::vector<list::BbsRecord>& records, std::string_view boardName,
                       const HtmlPageInput& input) {
  // Names are stored blank-padded; an empty name gives a title of its own.
  std::string name = Cp437ToUtf8(boardName);
  while (!name.empty() && name.back() == ' ') name.pop_back();
  // A board named "Harbor" gets the heading "Harbor BBS" and the title "Harbor BBS: BBS list";
  // without a name both are just "BBS list". The heading is already escaped here, so it goes into
  // both places as it is.
  const std::string heading = name.empty() ? "BBS list" : EscapeHtml(name) + " BBS";
  std::string out(kHead);
  out += "<title>" + heading + (name.empty() ? "" : ": BBS list") + "</title>\n";
  out += kStyle;
  out += "</head>\n<body>\n<header>\n<h1>" + heading + "</h1>\n";
  // Counted ahead of the cards because the totals stand above them. The index checks allow either
  // input vector to be shorter than the records, or empty as in the default input.
  std::size_t withAddress = 0, up = 0;
  for (std::size_t i = 0; i < records.size(); ++i) {
    if (i < input.addresses.size() && !input.addresses[i].empty()) ++withAddress;
    if (i < input.statuses.size() && input.statuses[i].state == list::BoardState::kUp) ++up;
  }
  out += "<p>" + std::to_string(records.size()) + (records.size() == 1 ? " board" : " boards") + " on file";
  // A list without internet addresses says only how many boards are on file, as no board could
  // have been probed.
  if (withAddress > 0) out += ", " + std::to_string(withAddress) + " on the internet, " + std::to_string(up) + " up at the last check";
  out += ".</p>\n</header>\n<main>\n<ol class=\"boards\">\n";
  for (std::size_t i = 0; i < records.size(); ++i) {
    const std::string address = i < input.addresses.size() ? input.addresses[i] : std::string();
    // A null status makes the card say "Not checked". The pointer goes into the caller's vector
    // and is used only during the call.
    Card(out, records[i], address, i < input.statuses.size() ? &input.statuses[i] : nullptr);
  }
  out += "</ol>\n</main>\n";
  // Without a date the footer is left out, so the same list gives the same page each time.
  if (input.madeAt != 0) out += "<footer>\n<p>Made " + MadeText(input.madeAt) + " by dialdex-list.</p>\n</footer>\n";
  out += "</body>\n</html>\n";
  return out;
}

}  // namespace dialdex::listtool
