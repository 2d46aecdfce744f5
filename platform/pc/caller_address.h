#pragma once
// Where the caller is calling from, for the sysop log: the peer of the
// caller's socket as the launcher found it (DIALDEX_CALLER_ADDRESS), else the
// peer of a socket on stdin (inetd without telnetd), else what telnetd, inetd
// or systemd left in REMOTE_ADDR or REMOTE_HOST. Empty when none says.
#include <string>

namespace dialdex::platform {

inline constexpr char kCallerAddressVariable[] = "DIALDEX_CALLER_ADDRESS";

// "192.0.2.7" or "2001:db8::7" (no port); empty when the descriptor is no
// connected internet socket.
std::string PeerAddress(int fd);

// Looked up at the first call and kept: the door's line may be taken over
// (and its variables cleared) later.
const std::string& CallerAddress();

}  // namespace dialdex::platform
