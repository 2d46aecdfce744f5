/*
 * Sorts an IPv4 or IPv6 address, or a host text, into a kind by comparing it with tables of
 * special ranges. Socket addresses and literal hosts are brought to host-order IPv4 or 16 bytes of
 * IPv6 and go through the same two lookups. An IPv6 range that carries an IPv4 address hands those
 * four bytes to the IPv4 lookup. What no table holds is public, except that IPv6 must also lie in
 * the global unicast block.
 */
#include "list/public_address.h"

#include <arpa/inet.h>
#include <netinet/in.h>

#include <cstring>
#include <string>
#include <vector>

namespace dialdex::list {
namespace {

// The prefix must have no bits set beyond its length. KindOfIpv4 masks only the address, so a row
// with stray bits would never match.
struct V4Range {
  std::uint32_t prefix;
  int bits;
  AddressKind kind;
};

constexpr std::uint32_t V4(unsigned a, unsigned b, unsigned c, unsigned d) { return a << 24 | b << 16 | c << 8 | d; }

// First match wins: the narrower ranges stand before the ones holding them.
constexpr V4Range kV4Ranges[] = {
    {V4(0, 0, 0, 0), 32, AddressKind::kUnspecified},
    {V4(0, 0, 0, 0), 8, AddressKind::kReserved},  // "this network"
    {V4(10, 0, 0, 0), 8, AddressKind::kPrivate},
    {V4(100, 64, 0, 0), 10, AddressKind::kShared},
    {V4(127, 0, 0, 0), 8, AddressKind::kLoopback},
    {V4(169, 254, 0, 0), 16, AddressKind::kLinkLocal},
    {V4(172, 16, 0, 0), 12, AddressKind::kPrivate},
    {V4(192, 0, 0, 0), 24, AddressKind::kReserved},  // protocol assignments
    {V4(192, 0, 2, 0), 24, AddressKind::kDocumentation},
    {V4(192, 88, 99, 0), 24, AddressKind::kReserved},  // the old 6to4 relays
    {V4(192, 168, 0, 0), 16, AddressKind::kPrivate},
    {V4(198, 18, 0, 0), 15, AddressKind::kReserved},  // benchmarking
    {V4(198, 51, 100, 0), 24, AddressKind::kDocumentation},
    {V4(203, 0, 113, 0), 24, AddressKind::kDocumentation},
    {V4(224, 0, 0, 0), 4, AddressKind::kMulticast},
    {V4(255, 255, 255, 255), 32, AddressKind::kBroadcast},
    {V4(240, 0, 0, 0), 4, AddressKind::kReserved},
};

using V6 = std::array<std::uint8_t, 16>;

// How an IPv6 range is judged: by its kind, or by the IPv4 address it
// carries at `embedded` (the byte it starts at).
struct V6Range {
  // Where `embedded` is set, the kind of the row is not used, because the carried address decides.
  // The offset must leave room for four bytes.
  const char* prefix;
  int bits;
  AddressKind kind;
  int embedded = -1;
};

// No two of these ranges overlap, so their order does not matter yet. A row added inside another
// has to stand before it, because KindOfIpv6 takes the first match.
const V6Range kV6Ranges[] = {
    {"::", 128, AddressKind::kUnspecified},
    {"::1", 128, AddressKind::kLoopback},
    {"::ffff:0:0", 96, AddressKind::kReserved, 12},  // IPv4-mapped
    {"64:ff9b::", 96, AddressKind::kReserved, 12},   // NAT64, well-known prefix
    {"64:ff9b:1::", 48, AddressKind::kPrivate},      // NAT64, local use
    {"100::", 64, AddressKind::kReserved},           // discard only
    {"2001::", 23, AddressKind::kReserved},          // protocol assignments, Teredo
    {"2001:db8::", 32, AddressKind::kDocumentation},
    {"2002::", 16, AddressKind::kReserved, 2},  // 6to4
    {"3fff::", 20, AddressKind::kDocumentation},
    {"fc00::", 7, AddressKind::kPrivate},     // unique local
    {"fe80::", 10, AddressKind::kLinkLocal},
    {"fec0::", 10, AddressKind::kPrivate},    // site-local, given up but still routed inside sites
    {"ff00::", 8, AddressKind::kMulticast},
};

bool InPrefix(const V6& bytes, const V6& prefix, int bits) {
  for (int i = 0; i < 16 && bits > 0; ++i, bits -= 8) {
    // A length that ends inside a byte compares only its upper bits. For fe80::/10 the second byte
    // gets the mask 0xC0, so fe80 to febf match and fec0 does not.
    const auto mask = static_cast<std::uint8_t>(bits >= 8 ? 0xFF : 0xFF << (8 - bits));
    if ((bytes[static_cast<std::size_t>(i)] & mask) != (prefix[static_cast<std::size_t>(i)] & mask)) return false;
  }
  return true;
}

struct ParsedV6Range {
  V6 prefix;
  const V6Range* row;
};

// The prefixes are parsed once, on the first call, and a local static makes that work with several
// threads. The row pointers stay valid because kV6Ranges lives as long as the program.
const std::vector<ParsedV6Range>& V6Table() {
  static const std::vector<ParsedV6Range> table = [] {
    std::vector<ParsedV6Range> rows;
    for (const V6Range& row : kV6Ranges) {
      V6 prefix{};
      // A new row needs a prefix text that inet_pton accepts, since the bytes stay zero otherwise.
      inet_pton(AF_INET6, row.prefix, prefix.data());
      rows.push_back({prefix, &row});
    }
    return rows;
  }();
  return table;
}

// Folds only `a`, so `b` has to be in lower case already. Only ASCII letters are folded, whatever
// the locale.
bool EqualsFolded(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    const char x = a[i] >= 'A' && a[i] <= 'Z' ? static_cast<char>(a[i] - 'A' + 'a') : a[i];
    if (x != b[i]) return false;
  }
  return true;
}

}  // namespace

std::string_view KindName(AddressKind kind) {
  switch (kind) {
    case AddressKind::kPublic: return "public";
    case AddressKind::kLoopback: return "loopback";
    case AddressKind::kPrivate: return "private";
    case AddressKind::kLinkLocal: return "link-local";
    case AddressKind::kShared: return "shared";
    case AddressKind::kMulticast: return "multicast";
    case AddressKind::kBroadcast: return "broadcast";
    case AddressKind::kUnspecified: return "unspecified";
    case AddressKind::kDocumentation: return "documentation";
    case AddressKind::kReserved: return "reserved";
  }
  // Reached only by a value that is none of the enumerators.
  return "reserved";
}

AddressKind KindOfIpv4(std::uint32_t address) {
  for (const V4Range& r : kV4Ranges) {
    const std::uint32_t mask = r.bits == 0 ? 0 : ~std::uint32_t{0} << (32 - r.bits);
    if ((address & mask) == r.prefix) return r.kind;
  }
  return AddressKind::kPublic;
}

AddressKind KindOfIpv6(const V6& bytes) {
  for (const ParsedV6Range& r : V6Table()) {
    if (!InPrefix(bytes, r.prefix, r.row->bits)) continue;
    if (r.row->embedded < 0) return r.row->kind;
    const auto at = static_cast<std::size_t>(r.row->embedded);
    return KindOfIpv4(std::uint32_t{bytes[at]} << 24 | std::uint32_t{bytes[at + 1]} << 16 |
                      std::uint32_t{bytes[at + 2]} << 8 | bytes[at + 3]);
  }
  // Only 2000::/3 is handed out for global unicast; everything else is
  // reserved by the registry.
  if ((bytes[0] & 0xE0) != 0x20) return AddressKind::kReserved;
  return AddressKind::kPublic;
}

AddressKind KindOf(const sockaddr* address) {
  if (address->sa_family == AF_INET) {
    sockaddr_in v4;
    // Copied out because the generic pointer need not be aligned for the specific type. The caller
    // must pass storage as large as the structure of the family it names.
    std::memcpy(&v4, address, sizeof v4);
    return KindOfIpv4(ntohl(v4.sin_addr.s_addr));
  }
  if (address->sa_family == AF_INET6) {
    sockaddr_in6 v6;
    std::memcpy(&v6, address, sizeof v6);
    V6 bytes;
    std::memcpy(bytes.data(), &v6.sin6_addr, bytes.size());
    return KindOfIpv6(bytes);
  }
  return AddressKind::kReserved;
}

std::optional<AddressKind> KindOfHost(std::string_view host) {
  const std::string text(host);
  in_addr v4{};
  // inet_pton takes only the full dotted form, so a short one such as 127.1 is no literal here and
  // ends as a name without an answer.
  if (inet_pton(AF_INET, text.c_str(), &v4) == 1) return KindOfIpv4(ntohl(v4.s_addr));
  V6 v6{};
  if (inet_pton(AF_INET6, text.c_str(), v6.data()) == 1) return KindOfIpv6(v6);
  if (!host.empty() && host.back() == '.') host.remove_suffix(1);  // a rooted name
  constexpr std::string_view kLocal = "localhost";
  if (EqualsFolded(host, kLocal)) return AddressKind::kLoopback;
  // The dot must stand right before the suffix: "bbs.localhost" has it at index 3, while
  // "mylocalhost" has a letter there. The size test comes first because the index would otherwise
  // wrap below zero.
  if (host.size() > kLocal.size() && host[host.size() - kLocal.size() - 1] == '.' &&
      EqualsFolded(host.substr(host.size() - kLocal.size()), kLocal))
    return AddressKind::kLoopback;
  return std::nullopt;
}

}  // namespace dialdex::list
