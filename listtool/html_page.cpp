/*
 * Builds the page as one string: a fixed head, the board's name as title and heading, the number
 * of records, then a table with one row per record. Record texts and the board name are converted
 * to UTF-8 and then escaped; addresses and field titles are only escaped. Header and rows both
 * walk list::RecordFields, which keeps the columns aligned.
 */
#include "listtool/html_page.h"

#include <algorithm>

#include "list/record_fields.h"
#include "listtool/cp437_text.h"

namespace dialdex::listtool {
namespace {

// The page asks the browser to load nothing and run nothing, whatever a
// text might smuggle in; its one style sheet is inline.
constexpr std::string_view kHead = R"(<!DOCTYPE html>
<html lang="en">
<head>
<meta charset="utf-8">
<meta http-equiv="Content-Security-Policy" content="default-src 'none'; style-src 'unsafe-inline'">
<meta name="generator" content="dialdex-list">
)";

// The policy in kHead admits inline styles only, so a linked style sheet would be refused. The
// pre-wrap rule keeps runs of spaces in a cell visible.
constexpr std::string_view kStyle = R"(<style>
body { font-family: sans-serif; margin: 1em; }
table { border-collapse: collapse; }
th, td { border: 1px solid #888; padding: 0.2em 0.4em; text-align: left; vertical-align: top; }
th { background: #ddd; }
td { white-space: pre-wrap; }
</style>
)";

}  // namespace

// Works in a single pass, so the ampersand of a reference just written is not escaped again. Bytes
// of multi-byte characters are 0x80 or above, match no case and pass unchanged.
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
                       const std::vector<std::string>& addresses) {
  // A single non-empty address gives every row the extra cell, so rows stay as wide as the header.
  const bool withAddress = std::any_of(addresses.begin(), addresses.end(), [](const std::string& a) { return !a.empty(); });
  const std::string board = EscapeHtml(Cp437ToUtf8(boardName));
  std::string out(kHead);
  out += "<title>" + board + " BBS: BBS list</title>\n";
  out += kStyle;
  out += "</head>\n<body>\n";
  out += "<h1>" + board + " BBS</h1>\n";
  out += "<p>" + std::to_string(records.size()) + (records.size() == 1 ? " board" : " boards") + " on file.</p>\n";
  out += "<table>\n<thead>\n<tr><th>No.</th>";
  for (const list::RecordField& field : list::RecordFields()) out += "<th>" + EscapeHtml(field.title) + "</th>";
  if (withAddress) out += "<th>Address</th>";
  out += "</tr>\n</thead>\n<tbody>\n";
  int number = 0;
  for (const list::BbsRecord& r : records) {
    out += "<tr><td>" + std::to_string(++number) + "</td>";
    for (const list::RecordField& field : list::RecordFields()) out += "<td>" + EscapeHtml(Cp437ToUtf8(field.get(r))) + "</td>";
    if (withAddress) {
      // number was already raised for this row, so row 1 reads addresses[0].
      const std::size_t at = static_cast<std::size_t>(number - 1);
      out += "<td>" + (at < addresses.size() ? EscapeHtml(addresses[at]) : std::string()) + "</td>";
    }
    out += "</tr>\n";
  }
  out += "</tbody>\n</table>\n</body>\n</html>\n";
  return out;
}

}  // namespace dialdex::listtool
