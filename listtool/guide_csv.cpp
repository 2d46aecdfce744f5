/*
 * Turns the guide's CSV into list entries, one per data row. The header row is first mapped to
 * column positions, which lets the columns stand in any order; each row is then read through that
 * map, and its host and port cells are made into a single address. An error in the header or in
 * the length of a row gives an error and no entries at all.
 */
#include "listtool/guide_csv.h"

#include <algorithm>
#include <array>
#include <map>

#include "list/board_address.h"
#include "listtool/cp437_text.h"
#include "listtool/csv_reader.h"

namespace dialdex::listtool {
namespace {


// The order is shared with kHeads: a name's position there is its Column value, so the two change
// together.
enum Column { kName, kSysop, kTelnetHost, kTelnetPort, kSshPort, kLocation, kModem, kSoftware, kColumnCount };
constexpr std::array<std::string_view, kColumnCount> kHeads = {
    "bbsName", "bbsSysop", "TelnetAddress", "bbsPort", "sshPort", "location", "Modem", "software"};

std::string_view Trimmed(std::string_view t) {
  while (!t.empty() && (t.front() == ' ' || t.front() == '\t')) t.remove_prefix(1);
  while (!t.empty() && (t.back() == ' ' || t.back() == '\t')) t.remove_suffix(1);
  return t;
}

// The limit of five digits keeps stoi within range; 65535 passes, 0 and 65536 do not.
bool IsPort(std::string_view t) {
  if (t.empty() || t.size() > 5 || !std::all_of(t.begin(), t.end(), [](char c) { return c >= '0' && c <= '9'; }))
    return false;
  const int n = std::stoi(std::string(t));
  return n >= 1 && n <= 65535;
}

// "scheme://host[:port]" from the guide's host and port cells; the host cell
// may carry a scheme of its own, a port or a closing slash.
std::string AddressOf(std::string_view scheme, std::string_view host, std::string_view port) {
  host = Trimmed(host);
  port = Trimmed(port);
  if (const std::size_t sep = host.find("://"); sep != std::string_view::npos) host.remove_prefix(sep + 3);
  while (!host.empty() && host.back() == '/') host.remove_suffix(1);
  if (host.empty()) return "";
  const std::size_t colon = host.rfind(':');
  // Only a lone colon marks a port. A bare IPv6 address has several and a bracketed one starts
  // with '[', so both stay whole.
  if (colon != std::string_view::npos && host.front() != '[' && host.find(':') == colon) {
    // The port cell wins over a port written in the host cell, which is cut off either way.
    if (port.empty()) port = host.substr(colon + 1);
    host = host.substr(0, colon);
  }
  std::string address = std::string(scheme) + "://" + std::string(host);
  // The scheme's usual port is left out, so telnet with 23 and telnet with an empty cell give the
  // same address.
  if (IsPort(port) && port != (scheme == "ssh" ? "22" : "23")) address += ":" + std::string(port);
  return address;
}

}  // namespace

// The least count of digits keeps modem speeds out: "33600" has five and fails, "555-0100" has
// seven and passes.
bool IsPhoneNumber(std::string_view text) {
  text = Trimmed(text);
  int digits = 0;
  for (char c : text) {
    if (c >= '0' && c <= '9') ++digits;
    else if (c != ' ' && c != '+' && c != '-' && c != '(' && c != ')' && c != '.') return false;
  }
  return digits >= 7;
}

ParsedEntries EntriesFromGuideCsv(std::string_view text) {
  ParsedEntries result;
  CsvParse csv = ParseCsvFile(text);
  if (!csv.error.empty()) {
    result.error = csv.error;
    return result;
  }
  // Maps each Column to its position in the file; SIZE_MAX stands for a column the header lacks.
  std::array<std::size_t, kColumnCount> at;
  at.fill(SIZE_MAX);
  const std::vector<std::string>& head = csv.rows.front().fields;
  for (std::size_t c = 0; c < head.size(); ++c) {
    const auto known = std::find(kHeads.begin(), kHeads.end(), Trimmed(head[c]));
    if (known == kHeads.end()) continue;
    std::size_t& slot = at[static_cast<std::size_t>(known - kHeads.begin())];
    // A known column named twice is refused, as either could be meant; unknown names may repeat,
    // since they are skipped above.
    if (slot != SIZE_MAX) {
      result.error = "line 1: \"" + head[c] + "\" names two columns";
      return result;
    }
    slot = c;
  }
  if (at[kName] == SIZE_MAX) {
    result.error = "line 1: no bbsName column";
    return result;
  }
  for (std::size_t r = 1; r < csv.rows.size(); ++r) {
    const CsvRow& row = csv.rows[r];
    // Equal lengths are what keep row.fields[at[c]] in range below. The rows already taken are
    // dropped, so a caller never gets half a list.
    if (row.fields.size() != head.size()) {
      result.error = "line " + std::to_string(row.line) + ": " + std::to_string(row.fields.size()) +
                     " fields where the header has " + std::to_string(head.size());
      result.entries.clear();
      return result;
    }
    const auto cell = [&](Column c) {
      return at[c] == SIZE_MAX ? std::string_view() : Trimmed(row.fields[at[c]]);
    };
    ParsedEntry entry;
    entry.line = row.line;
    entry.texts[list::FieldIndex("name")] = std::string(cell(kName));
    entry.texts[list::FieldIndex("sysop")] = std::string(cell(kSysop));
    entry.texts[list::FieldIndex("location")] = std::string(cell(kLocation));
    entry.texts[list::FieldIndex("software")] = std::string(cell(kSoftware));
    if (IsPhoneNumber(cell(kModem))) entry.texts[list::FieldIndex("phone")] = std::string(cell(kModem));
    // One address: telnet, unless the board gives only an SSH port or only
    // the SSH address is one.
    const std::string telnet = AddressOf("telnet", cell(kTelnetHost), cell(kTelnetPort));
    const bool sshOnly = IsPort(cell(kSshPort)) && !IsPort(cell(kTelnetPort));
    const std::string ssh = IsPort(cell(kSshPort)) ? AddressOf("ssh", cell(kTelnetHost), cell(kSshPort)) : "";
    entry.address = telnet;
    if (!ssh.empty() && (sshOnly || !list::ParseAddress(telnet).address) && list::ParseAddress(ssh).address)
      entry.address = ssh;
    result.entries.push_back(std::move(entry));
  }
  return result;
}

}  // namespace dialdex::listtool
