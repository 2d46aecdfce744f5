/*
 * Writes the list as INI text, one section for each board that has a parsed address or, unless
 * internetOnly is set, a phone number. ListToSyncterm walks records, addresses and statuses by one
 * index, so the three must be in the same order. Names pass through SectionText and then
 * UniqueSection, whose set of taken names lasts for one call.
 */
#include "list/syncterm_format.h"

#include <set>

#include "list/board_address.h"
#include "platform/pc/ascii_case.h"
#include "platform/pc/utc_text.h"

namespace dialdex::list {
namespace {

constexpr std::string_view kLineEnd = "\r\n";

std::string_view ConnectionType(Scheme scheme) {
  switch (scheme) {
    case Scheme::kTelnet: return "Telnet";
    case Scheme::kSsh: return "SSH";
    case Scheme::kRlogin: return "RLogin";
  }
  // Gives a value outside the three enumerators a result, since the switch has no default and the
  // function must return.
  return "Telnet";
}

// A section name ends at ']' and a value at the line end: such bytes would
// make the next board's keys this one's.
std::string IniText(std::string_view text) {
  std::string out;
  for (char c : text) {
    const auto b = static_cast<unsigned char>(c);
    out += b < 0x20 || b == 0x7F ? ' ' : c == ']' ? ')' : c == '[' ? '(' : c;
  }
  return out;
}

// The reader splits a section name at '|'.
std::string SectionText(std::string_view name) {
  std::string out = IniText(name);
  for (char& c : out)
    if (c == '|') c = '!';
  return out;
}

// Sections must be unique as the reader compares them, ignoring case; names
// on the list are unique as stored, but cleaning and case may merge two.
std::string UniqueSection(std::string name, std::set<std::string>& taken) {
  const std::string base = name;
  // Each try starts again from base, so suffixes do not pile up: "Node", "NODE" and "node" become
  // "Node", "NODE (2)" and "node (3)". The loop also steps past a board whose real name already
  // ends in " (2)".
  for (int n = 2; taken.contains(platform::LowerCase(name)); ++n) name = base + " (" + std::to_string(n) + ")";
  taken.insert(platform::LowerCase(name));
  return name;
}

std::string CommentOf(const BbsRecord& r, const BoardStatus* status) {
  std::string comment = IniText(r.comment1.Str());
  const std::string uptime = status != nullptr ? UptimeLine(status->figures) : std::string();
  if (uptime.empty()) return comment;
  return comment.empty() ? uptime : comment + " (" + uptime + ")";
}

void Key(std::string& out, std::string_view key, std::string_view value) {
  out += key;
  out += '=';
  out += value;
  out += kLineEnd;
}

}  // namespace

std::string SynctermDate(std::time_t when) { return platform::UtcText(when, "%b %e %Y %H:%M:%S"); }

std::string ListToSyncterm(const std::vector<BbsRecord>& records, const std::vector<std::string>& addresses,
                           const SynctermOptions& options) {
  std::string out;
  std::set<std::string> taken;
  for (std::size_t i = 0; i < records.size(); ++i) {
    const BbsRecord& r = records[i];
    // A missing, empty or unparsable address all end up as no address, and the board then falls
    // back to its phone number.
    const std::optional<BoardAddress> address =
        i < addresses.size() && !addresses[i].empty() ? ParseAddress(addresses[i]).address : std::nullopt;
    if (!address && (r.phone.Size() == 0 || options.internetOnly)) continue;
    // Tied to the address, so a Modem entry gets neither an Added line nor uptime in its comment,
    // even when a status was passed for it.
    const BoardStatus* status = address && i < options.statuses.size() ? &options.statuses[i] : nullptr;
    // Tests the output rather than i, because the first records may have been skipped and the text
    // must not start with a blank line.
    if (!out.empty()) out += kLineEnd;
    out += "[" + UniqueSection(SectionText(r.name.Str()), taken) + "]";
    out += kLineEnd;
    if (address) {
      Key(out, "ConnectionType", ConnectionType(address->scheme));
      Key(out, "Address", address->host);
      Key(out, "Port", std::to_string(address->port));
    } else {
      Key(out, "ConnectionType", "Modem");
      Key(out, "Address", IniText(r.phone.Str()));
    }
    // firstSeen counts days, and a negative one gives no Added line; day 2 becomes 172800 seconds.
    if (status != nullptr && status->figures.firstSeen >= 0)
      Key(out, "Added", SynctermDate(static_cast<std::time_t>(status->figures.firstSeen * 24 * 60 * 60)));
    if (const std::string comment = CommentOf(r, status); !comment.empty()) Key(out, "Comment", comment);
  }
  return out;
}

}  // namespace dialdex::list
