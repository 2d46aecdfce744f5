/*
 * Works out one text for where the caller comes from: LookUp tries its sources in a fixed order
 * and takes the first that is not empty, and CallerAddress keeps that answer for the whole
 * process.
 */
#include "platform/pc/caller_address.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <cstdlib>

#include "platform/pc/log_text.h"

namespace dialdex::platform {

std::string PeerAddress(int fd) {
  sockaddr_storage peer{};
  socklen_t size = sizeof peer;
  if (getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &size) != 0) return {};
  // Sized for the longest IPv6 text, so IPv4 fits too.
  char text[INET6_ADDRSTRLEN] = {};
  if (peer.ss_family == AF_INET) {
    const auto* in4 = reinterpret_cast<const sockaddr_in*>(&peer);
    if (inet_ntop(AF_INET, &in4->sin_addr, text, sizeof text) == nullptr) return {};
  } else if (peer.ss_family == AF_INET6) {
    const auto* in6 = reinterpret_cast<const sockaddr_in6*>(&peer);
    if (inet_ntop(AF_INET6, &in6->sin6_addr, text, sizeof text) == nullptr) return {};
  } else {
    return {};
  }
  return text;
}

namespace {

std::string FromEnvironment(const char* name) {
  const char* value = std::getenv(name);
  // Whoever set it, it reaches the log as one visible line.
  return value != nullptr ? VisibleText(value) : std::string();
}

std::string LookUp() {
  // A variable set but empty counts as not set, and the search goes on.
  if (std::string a = FromEnvironment(kCallerAddressVariable); !a.empty()) return a;
  if (std::string a = PeerAddress(0); !a.empty()) return a;
  if (std::string a = FromEnvironment("REMOTE_ADDR"); !a.empty()) return a;
  return FromEnvironment("REMOTE_HOST");
}

}  // namespace

const std::string& CallerAddress() {
  // Runs LookUp once, so descriptor 0 must still be the caller's at the first call; an empty
  // answer is kept as well.
  static const std::string address = LookUp();
  return address;
}

}  // namespace dialdex::platform
