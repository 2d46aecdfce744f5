#pragma once
// Whether an internet address can be a public board's. The special-purpose
// ranges cannot: loopback, private, link-local, shared (carrier-grade NAT),
// multicast, broadcast, unspecified, documentation and the other reserved
// ones. IPv4 carried in IPv6 (mapped, NAT64, 6to4) is judged by the IPv4
// address it carries, so a wrapped loopback address is loopback still.
#include <sys/socket.h>

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

namespace dialdex::list {

enum class AddressKind {
  kPublic,
  kLoopback,
  kPrivate,
  kLinkLocal,
  kShared,
  kMulticast,
  kBroadcast,
  kUnspecified,
  kDocumentation,
  kReserved,
};

// "loopback", "private", ... as the refusals name them.
std::string_view KindName(AddressKind kind);

AddressKind KindOfIpv4(std::uint32_t address);  // in host order
AddressKind KindOfIpv6(const std::array<std::uint8_t, 16>& bytes);
// Any other family than IPv4 and IPv6 is reserved.
AddressKind KindOf(const sockaddr* address);

// A host as an address holds it: a literal address, or a name that always
// means this machine (localhost, *.localhost), is judged without a lookup;
// any other name answers nothing (only its lookup can tell).
std::optional<AddressKind> KindOfHost(std::string_view host);

}  // namespace dialdex::list
