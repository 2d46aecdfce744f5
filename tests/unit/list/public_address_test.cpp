// Which addresses a public board can have: every special-purpose range at
// its edges, IPv4 carried in IPv6 judged by what it carries, and the hosts
// judged without a lookup.
#include <arpa/inet.h>
#include <netinet/in.h>

#include <gtest/gtest.h>

#include <cstring>

#include "list/public_address.h"

namespace dialdex::list {
namespace {

using K = AddressKind;

TEST(PublicAddress, EachRangeAtItsEdges) {
  const struct {
    const char* address;
    AddressKind kind;
  } cases[] = {
      // IPv4
      {"0.0.0.0", K::kUnspecified},
      {"0.1.2.3", K::kReserved},
      {"1.1.1.1", K::kPublic},
      {"9.255.255.255", K::kPublic},
      {"10.0.0.0", K::kPrivate},
      {"10.255.255.255", K::kPrivate},
      {"11.0.0.0", K::kPublic},
      {"100.63.255.255", K::kPublic},
      {"100.64.0.0", K::kShared},
      {"100.127.255.255", K::kShared},
      {"100.128.0.0", K::kPublic},
      {"126.255.255.255", K::kPublic},
      {"127.0.0.1", K::kLoopback},
      {"127.255.255.254", K::kLoopback},
      {"169.254.0.1", K::kLinkLocal},
      {"169.255.0.1", K::kPublic},
      {"172.15.255.255", K::kPublic},
      {"172.16.0.0", K::kPrivate},
      {"172.31.255.255", K::kPrivate},
      {"172.32.0.0", K::kPublic},
      {"192.0.0.8", K::kReserved},
      {"192.0.1.1", K::kPublic},
      {"192.0.2.1", K::kDocumentation},
      {"192.88.99.1", K::kReserved},
      {"192.167.255.255", K::kPublic},
      {"192.168.1.1", K::kPrivate},
      {"192.169.0.0", K::kPublic},
      {"198.17.255.255", K::kPublic},
      {"198.18.0.0", K::kReserved},
      {"198.19.255.255", K::kReserved},
      {"198.20.0.0", K::kPublic},
      {"198.51.100.7", K::kDocumentation},
      {"203.0.113.200", K::kDocumentation},
      {"203.0.114.1", K::kPublic},
      {"223.255.255.255", K::kPublic},
      {"224.0.0.1", K::kMulticast},
      {"239.255.255.255", K::kMulticast},
      {"240.0.0.1", K::kReserved},
      {"255.255.255.254", K::kReserved},
      {"255.255.255.255", K::kBroadcast},
      // IPv6
      {"::", K::kUnspecified},
      {"::1", K::kLoopback},
      {"::2", K::kReserved},
      {"::127.0.0.1", K::kReserved},  // the old IPv4-compatible form
      {"2606:4700::1111", K::kPublic},
      {"2001:4860:4860::8888", K::kPublic},
      {"2001:db8::1", K::kDocumentation},
      {"2001:db8:ffff::1", K::kDocumentation},
      {"2001::1", K::kReserved},        // Teredo
      {"2001:1ff::1", K::kReserved},    // protocol assignments
      {"2001:200::1", K::kPublic},
      {"3fff::1", K::kDocumentation},
      {"3fff:1000::1", K::kPublic},
      {"100::1", K::kReserved},
      {"fc00::1", K::kPrivate},
      {"fdff:ffff::1", K::kPrivate},
      {"fe80::1", K::kLinkLocal},
      {"febf::1", K::kLinkLocal},
      {"fec0::1", K::kPrivate},
      {"ff02::1", K::kMulticast},
      {"4000::1", K::kReserved},  // outside global unicast
      {"1fff::1", K::kReserved},
      // IPv4 in IPv6: by the address carried
      {"::ffff:127.0.0.1", K::kLoopback},
      {"::ffff:10.1.2.3", K::kPrivate},
      {"::ffff:8.8.8.8", K::kPublic},
      {"::ffff:255.255.255.255", K::kBroadcast},
      {"64:ff9b::7f00:1", K::kLoopback},
      {"64:ff9b::c0a8:101", K::kPrivate},
      {"64:ff9b::808:808", K::kPublic},
      {"64:ff9b:1::808:808", K::kPrivate},
      {"2002:7f00:1::1", K::kLoopback},
      {"2002:a9fe:101::", K::kLinkLocal},
      {"2002:808:808::1", K::kPublic},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.address);
    // A literal address gets its kind from the text alone, so an empty result is a failure here
    // too. The first wrong row ends the test.
    ASSERT_EQ(KindOfHost(c.address), c.kind) << KindName(*KindOfHost(c.address));
    // The same through a socket address, as a lookup gives it.
    sockaddr_storage storage{};
    if (std::strchr(c.address, ':') == nullptr) {
      auto* v4 = reinterpret_cast<sockaddr_in*>(&storage);
      // The family must be set, as it tells a reader of a plain sockaddr which layout lies behind
      // it. inet_pton fills in the address in network byte order.
      v4->sin_family = AF_INET;
      inet_pton(AF_INET, c.address, &v4->sin_addr);
    } else {
      auto* v6 = reinterpret_cast<sockaddr_in6*>(&storage);
      v6->sin6_family = AF_INET6;
      inet_pton(AF_INET6, c.address, &v6->sin6_addr);
    }
    EXPECT_EQ(KindOf(reinterpret_cast<const sockaddr*>(&storage)), c.kind);
  }
}

TEST(PublicAddress, NamesOfThisMachineAreLoopbackAndOtherNamesWaitForTheirLookup) {
  // Capitals and one closing dot make no difference, and any name whose last label is localhost
  // counts, however many labels stand before it.
  for (const char* host : {"localhost", "LOCALHOST", "localhost.", "board.localhost", "a.b.LocalHost."})
    EXPECT_EQ(KindOfHost(host), K::kLoopback) << host;
  // No value means that only a lookup can tell. localhost must be the whole last label, so
  // notlocalhost and localhost.example.org do not match. 127.0.0.1.nip.io only begins like an
  // address, and 0x7f.1 is not four decimal parts, though some resolvers read it as 127.0.0.1.
  for (const char* host : {"bbs.example.org", "localhost.example.org", "notlocalhost", "127.0.0.1.nip.io", "0x7f.1"})
    EXPECT_EQ(KindOfHost(host), std::nullopt) << host;
}

}  // namespace
}  // namespace dialdex::list
