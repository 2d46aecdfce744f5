#pragma once
// A board's internet address: telnet://host[:port], ssh://host[:port] or
// rlogin://host[:port]. The host is a DNS name, a dotted IPv4 address or an
// IPv6 address in brackets.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace dialdex::list {

enum class Scheme { kTelnet, kSsh, kRlogin };

struct BoardAddress {
  Scheme scheme = Scheme::kTelnet;
  std::string host;  // without the brackets of an IPv6 address
  std::uint16_t port = 23;
  bool portGiven = false;  // the text named the port (kept when written back)
  friend bool operator==(const BoardAddress&, const BoardAddress&) = default;
};

// What is wrong with a text that is no address, for a caller who cannot be
// shown the whole reason (the door's one row).
enum class AddressFault { kNone, kScheme, kNoHost, kHostName, kIpv4, kIpv6, kPort };

struct AddressParse {
  std::optional<BoardAddress> address;
  std::string error;  // why the text is no address, when there is none
  AddressFault fault = AddressFault::kNone;
};

// Strict: a known scheme in lower case, a host of letters, digits, '-' and
// '.' (labels of 1-63, no '-' at either end, 253 at most) or a literal
// address, an optional port 1-65535, nothing after it.
// This is the form stored and exported.
AddressParse ParseAddress(std::string_view text);

// An address as a person gives one (typed in Add or Edit, or in a file to
// import): a bare host[:port] is a telnet address, and the scheme and host
// may be in capitals. Keep FormatAddress of it, so every way in stores the
// same text.
AddressParse ReadAddress(std::string_view text);

std::string FormatAddress(const BoardAddress& address);
std::string_view SchemeName(Scheme scheme);
std::uint16_t DefaultPort(Scheme scheme);

}  // namespace dialdex::list
