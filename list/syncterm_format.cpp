/*
 * Writes the list as INI sections, one for each board that has a usable address or a phone number.
 * ListToSyncterm picks the kind of entry, IniText cleans the list's texts for the format, and
 * UniqueSection keeps the section names apart. The set of names taken lasts for one call, so the
 * order of the records decides which of two equal names gets a number.
 */
#include "list/syncterm_format.h"

#include <set>

#include "list/board_address.h"

namespace dialdex::list {
namespace {

constexpr std::string_view kLineEnd = "\r\n";

std::string_view ConnectionType(Scheme scheme) {
  switch (scheme) {
    case Scheme::kTelnet: return "Telnet";
    case Scheme::kSsh: return "SSH";
    case Scheme::kRlogin: return "RLogin";
  }
  return "Telnet";
}

// A section name ends at ']' and a value at the line end: such bytes would
// make the next board's keys this one's.
std::string IniText(std::string_view text) {
  std::string out;
  for (char c : text) {
    const auto b = static_cast<unsigned char>(c);
    // One byte goes out for each byte in: "A[1]" becomes "A(1)", and a tab becomes a blank.
    out += b < 0x20 || b == 0x7F ? ' ' : c == ']' ? ')' : c == '[' ? '(' : c;
  }
  return out;
}

// Sections must be unique; names on the list are, but cleaning may merge two.
std::string UniqueSection(std::string name, std::set<std::string>& taken) {
  const std::string base = name;
  // The number is added to the base, not to the last try. Boards "X[1]" and "X(1)" both clean to
  // "X(1)"; the second becomes "X(1) (2)", and a third "X(1) (3)".
  for (int n = 2; taken.contains(name); ++n) name = base + " (" + std::to_string(n) + ")";
  taken.insert(name);
  return name;
}

void Key(std::string& out, std::string_view key, std::string_view value) {
  out += key;
  out += '=';
  out += value;
  out += kLineEnd;
}

}  // namespace

std::string ListToSyncterm(const std::vector<BbsRecord>& records, const std::vector<std::string>& addresses) {
  std::string out;
  std::set<std::string> taken;
  for (std::size_t i = 0; i < records.size(); ++i) {
    const BbsRecord& r = records[i];
    // An address that does not parse counts as none, so the board falls back to its phone number.
    // The list of addresses may be shorter than the records.
    const std::optional<BoardAddress> address =
        i < addresses.size() && !addresses[i].empty() ? ParseAddress(addresses[i]).address : std::nullopt;
    // Skipped before UniqueSection is called, so a board left out does not use up a name.
    if (!address && r.phone.Size() == 0) continue;
    if (!out.empty()) out += kLineEnd;
    out += "[" + UniqueSection(IniText(r.name.Str()), taken) + "]";
    out += kLineEnd;
    if (address) {
      Key(out, "ConnectionType", ConnectionType(address->scheme));
      Key(out, "Address", address->host);
      Key(out, "Port", std::to_string(address->port));
    } else {
      Key(out, "ConnectionType", "Modem");
      Key(out, "Address", IniText(r.phone.Str()));
    }
    if (r.comment1.Size() > 0) Key(out, "Comment", IniText(r.comment1.Str()));
  }
  return out;
}

}  // namespace dialdex::list
