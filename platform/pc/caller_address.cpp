/*
 * Turns socket addresses and address text into one numeric spelling, and picks the caller's from
 * several sources. PeerAddress and ParsedAddress both end in an AddressText overload, so an
 * address reads the same whichever source gave it. An empty string means no address at each step,
 * which lets LookUp fall through to the next source.
 */
#include "platform/pc/caller_address.h"

#include "platform/pc/pc_settings.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <cstdlib>
#include <cstring>

namespace dialdex::platform {
namespace {

std::string Text(int family, const void* address) {
  char text[INET6_ADDRSTRLEN] = {};
  return inet_ntop(family, address, text, sizeof text) != nullptr ? std::string(text) : std::string();
}

}  // namespace

std::string AddressText(const in6_addr& address) {
  // An IPv4 caller of a dual-stack listener: shown as the IPv4 address it is.
  if (IN6_IS_ADDR_V4MAPPED(&address)) {
    in_addr v4{};
    std::memcpy(&v4, address.s6_addr + 12, sizeof v4);
    return Text(AF_INET, &v4);
  }
  return Text(AF_INET6, &address);
}

std::string AddressText(const in_addr& address) { return Text(AF_INET, &address); }

std::string PeerAddress(int fd) {
  sockaddr_storage peer{};
  socklen_t size = sizeof peer;
  if (getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &size) != 0) return {};
  if (peer.ss_family == AF_INET) return AddressText(reinterpret_cast<const sockaddr_in*>(&peer)->sin_addr);
  if (peer.ss_family == AF_INET6) return AddressText(reinterpret_cast<const sockaddr_in6*>(&peer)->sin6_addr);
  return {};
}

std::string ParsedAddress(std::string_view text) {
  if (text.empty() || text.size() >= INET6_ADDRSTRLEN) return {};
  // inet_pton needs a terminating NUL, which a string_view need not have.
  const std::string s(text);
  in_addr v4{};
  if (inet_pton(AF_INET, s.c_str(), &v4) == 1) return AddressText(v4);
  in6_addr v6{};
  if (inet_pton(AF_INET6, s.c_str(), &v6) == 1) return AddressText(v6);
  return {};
}

namespace {

// Whoever set them, only an address reaches the log, and as one.
std::string LookUp() {
  const PcSettings& s = InstalledPcSettings();
  if (std::string a = ParsedAddress(s.launcherAddress); !a.empty()) return a;
  if (std::string a = PeerAddress(0); !a.empty()) return a;
  if (std::string a = ParsedAddress(s.remoteAddr); !a.empty()) return a;
  return ParsedAddress(s.remoteHost);
}

}  // namespace

const std::string& CallerAddress() {
  // Set once, at the first call; an empty result is kept too, so descriptor 0 must still be the
  // caller's line by then.
  static const std::string address = LookUp();
  return address;
}

}  // namespace dialdex::platform
