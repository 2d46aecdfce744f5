#pragma once
// Where the caller is calling from, for the sysop log: the address the
// launcher found (DIALDEX_CALLER_ADDRESS), else the peer of a socket on stdin
// (inetd without telnetd), else what inetd or systemd left in REMOTE_ADDR or
// REMOTE_HOST. Empty when none says. An address is data: whatever a variable
// holds, only an IP address parsed from it is ever shown, as its own text.
#include <netinet/in.h>

#include <string>
#include <string_view>

namespace dialdex::platform {

inline constexpr char kCallerAddressVariable[] = "DIALDEX_CALLER_ADDRESS";

// "192.0.2.7" or "2001:db8::7"; an IPv4-mapped IPv6 address as its IPv4 form.
std::string AddressText(const in_addr& address);
std::string AddressText(const in6_addr& address);

// The same of a connected internet socket's peer (no port); empty when the
// descriptor is none.
std::string PeerAddress(int fd);

// An IPv4 or IPv6 address written as text, written again as above; empty for
// anything else (a host name, a port, junk).
std::string ParsedAddress(std::string_view text);

// From the program's installed settings (pc_settings.h), looked up at the
// first call and kept: the door's line may be taken over
// (and its variables cleared) later.
const std::string& CallerAddress();

}  // namespace dialdex::platform
