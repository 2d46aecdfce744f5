/*
 * Turns the text of a board's address into a checked BoardAddress and back. ReadAddress lowers and
 * completes what a person gave, then hands it to ParseAddress, which takes off the scheme, the
 * host and the port in that order and checks the form of the host last. One scheme table serves
 * both directions, so a parsed address formats to text that parses back to the same address. Bad
 * input comes back as a fault with its reason.
 */
#include "list/board_address.h"

#include <arpa/inet.h>

#include <array>
#include <charconv>

namespace dialdex::list {
namespace {

struct SchemeRow {
  Scheme scheme;
  std::string_view name;
  std::uint16_t port;
};

// A new scheme needs a row here and a larger array size; the error texts in ParseAddress name the
// schemes by hand.
constexpr std::array<SchemeRow, 3> kSchemes{{
    {Scheme::kTelnet, "telnet", 23},
    {Scheme::kSsh, "ssh", 22},
    {Scheme::kRlogin, "rlogin", 513},
}};

bool IsAlnum(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'); }

bool IsDnsName(std::string_view host) {
  if (host.empty() || host.size() > 253) return false;
  if (host.back() == '.') host.remove_suffix(1);  // a rooted name
  while (!host.empty()) {
    const std::size_t dot = host.find('.');
    const std::string_view label = host.substr(0, dot);
    if (label.empty() || label.size() > 63 || label.front() == '-' || label.back() == '-') return false;
    for (char c : label)
      if (!IsAlnum(c) && c != '-') return false;
    if (dot == std::string_view::npos) break;
    host.remove_prefix(dot + 1);
    if (host.empty()) return false;  // "a..b" or a second trailing dot
  }
  return true;
}

bool IsAddressOf(int family, const std::string& text) {
  // inet_pton reads to the first NUL: "[::1<NUL>junk]" would pass as ::1.
  if (text.find('\0') != std::string::npos) return false;
  // Sixteen bytes hold an IPv6 address, the larger of the two families; the bytes are dropped and
  // only the verdict counts.
  std::array<unsigned char, 16> bytes{};
  return inet_pton(family, text.c_str(), bytes.data()) == 1;
}

// All digits and dots: meant as IPv4, so it must be one.
bool LooksNumeric(std::string_view host) { return host.find_first_not_of("0123456789.") == std::string_view::npos; }

AddressParse Fail(AddressFault fault, std::string error) {
  AddressParse p;
  p.error = std::move(error);
  p.fault = fault;
  return p;
}

}  // namespace

std::string_view SchemeName(Scheme scheme) {
  for (const SchemeRow& row : kSchemes)
    if (row.scheme == scheme) return row.name;
  return "telnet";
}

std::uint16_t DefaultPort(Scheme scheme) {
  for (const SchemeRow& row : kSchemes)
    if (row.scheme == scheme) return row.port;
  return 23;
}

AddressParse ParseAddress(std::string_view text) {
  const std::size_t mark = text.find("://");
  if (mark == std::string_view::npos) return Fail(AddressFault::kScheme, "not telnet://, ssh:// or rlogin://host[:port]");
  const std::string_view schemeText = text.substr(0, mark);
  BoardAddress a;
  bool known = false;
  for (const SchemeRow& row : kSchemes)
    if (row.name == schemeText) a.scheme = row.scheme, a.port = row.port, known = true;
  if (!known) return Fail(AddressFault::kScheme, "the scheme '" + std::string(schemeText) + "' is not telnet, ssh or rlogin");

  std::string_view rest = text.substr(mark + 3);
  std::string_view portText;
  bool bracketed = false;
  if (!rest.empty() && rest.front() == '[') {
    const std::size_t close = rest.find(']');
    if (close == std::string_view::npos) return Fail(AddressFault::kIpv6, "the IPv6 address has no closing ']'");
    // In "[::1]:23" close is 4, so the host is the 3 characters "::1" and ":23" stays for the
    // port.
    a.host = std::string(rest.substr(1, close - 1));
    rest.remove_prefix(close + 1);
    bracketed = true;
    if (!rest.empty() && rest.front() != ':') return Fail(AddressFault::kIpv6, "text after the address");
  } else {
    const std::size_t colon = rest.find(':');
    a.host = std::string(rest.substr(0, colon));
    // The colon stays at the front of rest, so "host:" still enters the port check and fails there
    // on its empty text instead of passing as an address without a port.
    rest = colon == std::string_view::npos ? std::string_view{} : rest.substr(colon);
  }
  if (!rest.empty()) {
    portText = rest.substr(1);
    unsigned value = 0;
    const auto [end, ec] = std::from_chars(portText.data(), portText.data() + portText.size(), value);
    // from_chars stops at the first character that is no digit, so the end test is what refuses
    // "23x". The range test refuses 0, and also 70000, which the 16-bit cast would turn into 4464.
    if (portText.empty() || ec != std::errc{} || end != portText.data() + portText.size() || value < 1 ||
        value > 65535 || portText.front() == '+')
      return Fail(AddressFault::kPort, "the port '" + std::string(portText) + "' is not a number from 1 to 65535");
    a.port = static_cast<std::uint16_t>(value);
    a.portGiven = true;
  }
  // Tested after the port, so an IPv6 address without brackets such as "::1" is answered as a port
  // fault: its host is empty and ":1" is no port.
  if (a.host.empty()) return Fail(AddressFault::kNoHost, "no host");
  if (bracketed) {
    if (!IsAddressOf(AF_INET6, a.host)) return Fail(AddressFault::kIpv6, "'" + a.host + "' is not an IPv6 address");
  } else if (LooksNumeric(a.host)) {
    if (!IsAddressOf(AF_INET, a.host)) return Fail(AddressFault::kIpv4, "'" + a.host + "' is not an IPv4 address");
  } else if (!IsDnsName(a.host)) {
    return Fail(AddressFault::kHostName, "'" + a.host + "' is not a host name");
  }
  AddressParse p;
  p.address = std::move(a);
  return p;
}

AddressParse ReadAddress(std::string_view text) {
  // Only ASCII can make an address, so a byte-wise lower case loses nothing.
  std::string lowered(text);
  for (char& c : lowered)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  if (lowered.find("://") == std::string::npos) lowered.insert(0, "telnet://");
  return ParseAddress(lowered);
}

std::string FormatAddress(const BoardAddress& a) {
  std::string text(SchemeName(a.scheme));
  text += "://";
  // Of the hosts ParseAddress accepts, only an IPv6 address holds a colon; without brackets its
  // first colon would be read back as the start of a port.
  text += a.host.find(':') != std::string::npos ? "[" + a.host + "]" : a.host;
  if (a.portGiven) text += ":" + std::to_string(a.port);
  return text;
}

}  // namespace dialdex::list
